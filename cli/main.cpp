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
    QStringList names;
    for (const Subcommand& s : subcommands)
        names << QLatin1String(s.name);
    auto find = [&](const QString& name) {
        return std::find_if(std::begin(subcommands), std::end(subcommands),
                            [&](const Subcommand& s) { return name == QLatin1String(s.name); });
    };
    auto unknown = [&](const QString& name) {
        PrintError(name.isEmpty() ? QStringLiteral("no subcommand given")
                                  : QStringLiteral("unknown subcommand \"%1\"%2").arg(name, DidYouMean(name, names + QStringList{"help"})));
        std::fputs("Try 'zelkara-cli --help'.\n", stderr);
    };
    const bool help = command == QLatin1String("help");
    if (command == QLatin1String("--help") || command == QLatin1String("-h")
        || (help && (arguments.size() == 2 || (arguments.size() == 3 && arguments.at(2) == command)))) {
        std::fputs(qUtf8Printable(CommandHelp()), stdout);
        status = 0;
    } else if (command == QLatin1String("--version")) {
        std::printf("zelkara-cli %s\n", ZELKARA_VERSION_TEXT);
        status = 0;
    } else if (help) {
        // help SUBCOMMAND is SUBCOMMAND --help.
        const auto found = find(arguments.at(2));
        if (arguments.size() > 3) {
            PrintError(QStringLiteral("help takes one subcommand"));
            std::fputs("Try 'zelkara-cli --help'.\n", stderr);
        } else if (found != std::end(subcommands)) {
            status = found->run({arguments.at(2), QStringLiteral("--help")});
        } else {
            unknown(arguments.at(2));
        }
    } else if (const auto found = find(command); found != std::end(subcommands)) {
        status = found->run(arguments.mid(1));
    } else {
        unknown(command);
    }
    status = Delivered(status);
    EndNow(status);
    return status;
}
