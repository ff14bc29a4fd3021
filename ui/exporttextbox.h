// The text box that receives the export: several lines, editable. What is
// copied out of it ends its lines in CR LF, as the export and the game's map
// data do (the box itself keeps plain line breaks), and Tab moves the focus
// on instead of typing a tab. A file dropped on it is not text for it: the
// window takes it, as a map to load. Copy, cut, paste and select-all are its
// own while it has the focus, not the map's tools on the same keys.
#pragma once

#include <QPlainTextEdit>

class ExportTextBox : public QPlainTextEdit {
public:
    explicit ExportTextBox(const QString& text, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
};
