// Ending the program on an error it cannot go on from.
#include "fatalerror.h"

#include <QApplication>
#include <QMessageBox>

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

void ExitWithError(const QString& message)
{
    const QString program = QCoreApplication::applicationName();
    std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(message));
    std::fflush(stderr);
    if (HasDisplay())
        QMessageBox::critical(nullptr, program, message);
    std::exit(EXIT_FAILURE);
}
