// Ending the program on an error it cannot go on from.
#include "fatalerror.h"

#include "fonts.h"

#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

namespace {

// Whether a message box can be seen: not on the offscreen and minimal
// platforms that tests and headless runs use.
bool HasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && platform != QLatin1String("offscreen")
        && platform != QLatin1String("minimal");
}

} // namespace

QMessageBox* FatalErrorBox(const QString& title, const QString& message)
{
    auto* box = new QMessageBox(QMessageBox::Critical, title, QString());
    box->setFont(WindowFont());
    // A path breaks after any slash; it goes to a line of its own instead.
    // (One longer than Qt lets a message box be, the screen's width less 480
    // pixels, still breaks.)
    static const QRegularExpression path(QStringLiteral("(\\S*/\\S*)"));
    QString html = message.toHtmlEscaped();
    html.replace(path, QStringLiteral("<nobr>\\1</nobr>"));
    box->setTextFormat(Qt::RichText);
    box->setText(html);
    return box;
}

int ReportStartFailure(const QString& message)
{
    const QString program = QCoreApplication::applicationName();
    std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(message));
    std::fflush(stderr);
    if (HasDisplay()) {
        QMessageBox* box = FatalErrorBox(program, message);
        box->exec();
        delete box;
    }
    return EXIT_FAILURE;
}
