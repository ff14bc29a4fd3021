// The export's text box.
#include "exporttextbox.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocumentFragment>

// A plain text editor that differs from its base in the keys it claims, the line ends it copies
// out and the data it accepts.
ExportTextBox::ExportTextBox(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent)
{
    setTabChangesFocus(true);
}

bool ExportTextBox::event(QEvent* event)
{
    // Qt asks with this event before it runs a shortcut; accepting it makes the key arrive here as
    // an ordinary key press.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        for (const QKeySequence::StandardKey own : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                                                    QKeySequence::SelectAll})
            if (key->matches(own)) {
                event->accept();
                return true;
            }
    }
    return QPlainTextEdit::event(event);
}

QMimeData* ExportTextBox::createMimeDataFromSelection() const
{
    // A selection across lines holds paragraph separators; the game's data
    // wants CR LF after each line.
    QString text = textCursor().selection().toPlainText();
    // Existing CR LF pairs are reduced first; otherwise the last replacement would turn them into
    // CR CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

bool ExportTextBox::canInsertFromMimeData(const QMimeData* source) const
{
    return !source->hasUrls() && QPlainTextEdit::canInsertFromMimeData(source);
}
