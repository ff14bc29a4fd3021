// The file dialog of the save and load commands: one file type, map data,
// "*.dat". ShowSave and ShowOpen return when the user has closed the dialog;
// FileName is then the full path chosen.
#pragma once

#include <QString>

#include <functional>

class QWidget;

class CommonDialog {
public:
    enum class Kind { Save, Open };
    // Answers a dialog instead of showing one; an empty answer is a cancel.
    using Answer = std::function<QString(Kind)>;

    explicit CommonDialog(QWidget* parent);

    // "description|pattern", as the window's layout gives it.
    QString Filter = QStringLiteral("マップデータ(*.dat)|*.dat");
    QString FileName;

    // False when the user cancelled; FileName is then left as it was.
    bool ShowSave() { return show(Kind::Save); }
    bool ShowOpen() { return show(Kind::Open); }

    void answerWith(Answer answer) { m_answer = std::move(answer); }

    // The filter as the file dialog takes it: "マップデータ(*.dat)".
    static QString NameFilter(const QString& filter);

private:
    bool show(Kind kind);

    QWidget* m_parent;
    Answer m_answer;
};
