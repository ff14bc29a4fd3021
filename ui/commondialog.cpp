// The file dialog.
#include "commondialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

CommonDialog::CommonDialog(QWidget* parent) : m_parent(parent) {}

QString CommonDialog::NameFilter(const QString& filter)
{
    // Pairs of description and pattern; a description that already ends in
    // its pattern in brackets is shown as it is.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype k = 0; k + 1 < parts.size(); k += 2) {
        const QString& description = parts[k];
        const QString patterns = QString(parts[k + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << (description.endsWith(QLatin1Char(')')) ? description
                                                            : QStringLiteral("%1 (%2)").arg(description, patterns));
    }
    return filters.join(QStringLiteral(";;"));
}

bool CommonDialog::show(Kind kind)
{
    QString chosen;
    if (m_answer) {
        chosen = m_answer(kind);
    } else {
        // On the file last saved or loaded, its folder and its name.
        const QString folder = FileName.isEmpty() ? QString() : QFileInfo(FileName).absoluteFilePath();
        // Titled like the commands that open them.
        const QString title = kind == Kind::Save ? QStringLiteral("セーブ") : QStringLiteral("ロード");
        QFileDialog dialog(m_parent, title, folder, NameFilter(Filter));
        if (kind == Kind::Save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setDefaultSuffix(QStringLiteral("dat"));  // asks before replacing a file, by default
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
        }
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (chosen.isEmpty())
        return false;
    FileName = chosen;
    return true;
}
