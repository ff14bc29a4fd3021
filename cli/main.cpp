// zelkara-cli: the editor's maps through the game's pipeline, without a
// display. A thin dispatch on the subcommand.
#include "arguments.h"
#include "drawing.h"
#include "messages.h"
#include "options.h"
#include "platform.h"
#include "subcommands.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

// The drawing module's digest, taken when the command was built.
extern const char kDrawingModuleSha256[];

namespace {

// What the command wrote to standard output and standard error must have
// got there: a failed write is the command's failure, whatever it found.
int Delivered(int status)
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        if (!StandardOutputFailed())  // said already where it happened
            PrintError(QStringLiteral("cannot write to standard output: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(errno ? errno : EIO))));
        status = kTrouble;
    }
    if (std::fflush(stderr) != 0 || std::ferror(stderr))
        status = kTrouble;
    return status;
}

int Dispatch(QStringList arguments)
{
    const QString command = arguments.value(1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h"))
        return FindSubcommand(QStringLiteral("help"))->main({QStringLiteral("help")});
    if (command == QLatin1String("--version")) {
        std::printf("zelkara-cli %s\n", ZELKARA_VERSION_TEXT);
        return kDone;
    }
    if (const Subcommand* subcommand = FindSubcommand(command)) {
        // The program's name off the front, in place: no second list of
        // a long batch's operands.
        arguments.removeFirst();
        return subcommand->main(std::move(arguments));
    }
    PrintError(command.isEmpty() ? QStringLiteral("no subcommand given")
                                 : QStringLiteral("unknown subcommand \"%1\"%2")
                                       .arg(command, DidYouMean(command, SubcommandNames())));
    std::fputs("Try 'zelkara-cli --help'.\n", stderr);
    return kTrouble;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareCommand();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelkara-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELKARA_VERSION_TEXT));
    ExpectDrawingModule(QByteArray(kDrawingModuleSha256));
    // A file an earlier run was writing in place when it was killed.
    for (const FilePath& file : PutBackInterruptedWrites())
        PrintError(QStringLiteral("%1: warning: an earlier run was cut off while it wrote this file; its old bytes "
                                  "are back")
                       .arg(file.shown()));
    const int status = Delivered(Dispatch(ArgumentsOf(argc, argv)));
    EndNow(status);
    return status;
}
