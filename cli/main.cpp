// zelkara-cli: the editor's maps through the game's pipeline, without a
// display. A thin dispatch on the subcommand.
#include "arguments.h"
#include "batch.h"
#include "commands.h"
#include "options.h"
#include "platform.h"

#include "files/whole_file.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kTrouble = 2;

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

// libpng's warnings come through Qt's; the reader's own failure, naming the
// file, is the one message about a picture.
void DropLibpngWords(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("libpng ")))
        return;
    qt_message_output(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    PrepareCommand();
    qInstallMessageHandler(DropLibpngWords);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelkara-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELKARA_VERSION_TEXT));
    const QStringList arguments = ArgumentsOf(argc, argv);
    const QString command = arguments.value(1);

    int status = kTrouble;
    struct Subcommand {
        const char* name;
        int (*run)(const QStringList&);
    };
    static const Subcommand subcommands[] = {{"convert", Convert}, {"render", Render}, {"check", Check}, {"diff", Diff}};
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        std::fputs(qUtf8Printable(CommandHelp()), stdout);
        status = 0;
    } else if (command == QLatin1String("--version")) {
        std::printf("zelkara-cli %s\n", ZELKARA_VERSION_TEXT);
        status = 0;
    } else {
        const auto found = std::find_if(std::begin(subcommands), std::end(subcommands),
                                        [&](const Subcommand& s) { return command == QLatin1String(s.name); });
        if (found != std::end(subcommands)) {
            status = found->run(arguments.mid(1));
        } else {
            PrintError(command.isEmpty() ? QStringLiteral("no subcommand given")
                                         : QStringLiteral("unknown subcommand \"%1\"").arg(command));
            std::fputs("Try 'zelkara-cli --help'.\n", stderr);
        }
    }
    status = Delivered(status);
    EndNow(status);
    return status;
}
