// zelkara-cli: the editor's maps through the game's pipeline, without a
// display. A thin dispatch on the subcommand.
#include "batch.h"
#include "commands.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>

namespace {

// Every output is committed and closed when a subcommand returns, so the
// command ends there without taking Qt down, which is nearly a millisecond of
// a short command. Sanitizer builds end normally, for their leak checks.
int Finish(int status)
{
#ifndef __SANITIZE_ADDRESS__
    std::fflush(nullptr);
    std::_Exit(status);
#endif
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // A batch reads and writes maps of the same size over and over: keep the
    // memory freed by one map for the next instead of giving it back.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelkara-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELKARA_VERSION_TEXT));
    const QStringList arguments = QCoreApplication::arguments();
    const QString command = arguments.value(1);

    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        std::fputs(qUtf8Printable(CommandHelp()), stdout);
        return 0;
    }
    if (command == QLatin1String("--version")) {
        std::printf("zelkara-cli %s\n", ZELKARA_VERSION_TEXT);
        return 0;
    }
    struct Subcommand {
        const char* name;
        int (*run)(const QStringList&);
    };
    static const Subcommand subcommands[] = {{"convert", Convert}, {"render", Render}, {"check", Check}, {"diff", Diff}};
    for (const Subcommand& s : subcommands)
        if (command == QLatin1String(s.name))
            return Finish(s.run(arguments.mid(1)));
    PrintError(command.isEmpty() ? QStringLiteral("no subcommand given")
                                 : QStringLiteral("unknown subcommand \"%1\"").arg(command));
    std::fputs("Try 'zelkara-cli --help'.\n", stderr);
    return 2;
}
