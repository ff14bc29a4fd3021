// The table of subcommands, and the help made from it.
#include "subcommands.h"

#include "commands.h"
#include "messages.h"
#include "options.h"

#include <QLatin1StringView>

#include <algorithm>
#include <cstdio>

namespace {

// help [SUBCOMMAND]: the command's help, or SUBCOMMAND --help.
int Help(QStringList arguments)
{
    // The arguments begin with the word help itself, so "help render" has two of them and a third
    // is refused.
    if (arguments.size() > 2) {
        PrintError(QStringLiteral("help takes one subcommand"));
        std::fputs("Try 'zelkara-cli --help'.\n", stderr);
        return kTrouble;
    }
    // With no subcommand named, value(1) gives an empty string instead of failing, and the
    // command's own help is shown. "help help" has to be caught here too: through the table it
    // would call Help again with "--help" as the name to look up, and end as an unknown
    // subcommand.
    const QString name = arguments.value(1);
    if (name.isEmpty() || name == QLatin1String("help")) {
        std::fputs(qUtf8Printable(CommandHelp()), stdout);
        return kDone;
    }
    // The subcommand prints its own help, run as if its name and --help had been typed, and its
    // status is returned as it is.
    if (const Subcommand* subcommand = FindSubcommand(name))
        return subcommand->main({name, QStringLiteral("--help")});
    PrintError(QStringLiteral("unknown subcommand \"%1\"%2").arg(name, DidYouMean(name, SubcommandNames())));
    std::fputs("Try 'zelkara-cli --help'.\n", stderr);
    return kTrouble;
}

// The order here is the order of the help and of SubcommandNames. Names and summaries are read as
// Latin-1, so a character beyond ASCII in this source would show garbled. Help can stand in the
// table it searches because it reaches it only through FindSubcommand.
const Subcommand kSubcommands[] = {
    {"convert", "Convert maps to dat, codes, tmx, tmj or csv.", Convert},
    {"render", "Draw maps as PNG images, as the editor's view shows them.", Render},
    {"check", "Check the game's placement rules on the exported 15 x 15 block.", Check},
    {"diff", "Compare two maps cell by cell, or draw B with its changed cells framed.", Diff},
    {"merge", "Merge two maps from one cell by cell, with the game's rules (git's merge driver).", Merge},
    {"export", "Write maps' codes into their blocks of the game's own source file, or check that they hold them.",
     Export},
    {"import", "Read a map back from its block of the game's source file.", Import},
    {"replace", "Replace tiles across maps, all pairs at once; every map written, or none.", Replace},
    {"tiles", "Count the tiles each map uses, and name the sheet's tiles none uses.", Tiles},
    {"help", "Show this help, or a subcommand's.", Help},
};

} // namespace

// The name must match whole and in the same case. The pointer goes into the constant table, so the
// caller may keep it and never frees it.
const Subcommand* FindSubcommand(const QString& name)
{
    const auto found = std::find_if(std::begin(kSubcommands), std::end(kSubcommands),
                                    [&](const Subcommand& s) { return name == QLatin1StringView(s.name); });
    return found == std::end(kSubcommands) ? nullptr : found;
}

QStringList SubcommandNames()
{
    QStringList names;
    for (const Subcommand& s : kSubcommands)
        names << QLatin1StringView(s.name);
    return names;
}

QString CommandHelp()
{
    QString help = QStringLiteral(
        "Usage: zelkara-cli SUBCOMMAND [options] INPUT...\n"
        "Converts, draws, checks and compares the maps of the Zelkara map editor, without a display.\n"
        "\n"
        "Subcommands:\n");
    // One call of arg fills all three places at once, so a "%1" within a synopsis or summary would
    // stay as it stands; chained calls would replace it.
    for (const Subcommand& s : kSubcommands)
        help += QStringLiteral("  %1 %2\n                    %3\n")
                    .arg(QLatin1StringView(s.name), Synopsis(QLatin1StringView(s.name)), QLatin1StringView(s.summary));
    // This part is written by hand, unlike the list above: a change to the options, formats or
    // statuses must be repeated here. The statuses after a signal are 128 plus its number, as a
    // shell reports them: SIGINT is 2, which gives 130.
    return help + QStringLiteral(
        "\n"
        "Options:\n"
        "  -h, --help        Show this help; 'zelkara-cli SUBCOMMAND --help' shows a subcommand's.\n"
        "  --version         Show the version.\n"
        "\n"
        "Outputs go beside their inputs with the new extension, and there replace no existing file\n"
        "unless -f is given; -o FILE, -o DIR/ and -o - (standard output) name where they go. No output\n"
        "ever replaces an input of the same call, and each is written whole or not at all.\n"
        "\n"
        "Formats, read by extension (case-insensitive): .dat the editor's map file; .txt the game's codes\n"
        "(15 lines); .tmx and .tmj (or .json) Tiled maps; .csv 101 lines of 101 tile numbers.\n"
        "An INPUT of - is standard input, in the format --from names, else the one its content tells\n"
        "(a map file by its size, XML, JSON, CSV, codes); its output goes to -o.\n"
        "\n"
        "Exit status: 0 done and nothing found; 1 findings (check, export --strict), differences (diff),\n"
        "or conflicts or new findings (merge); 2 anything failed; 129, 130 or 143 interrupted (SIGHUP, SIGINT,\n"
        "SIGTERM). A batch goes on past a failing input.\n"
        "A reader that closes the pipe early ends the command by SIGPIPE (141), as with most tools.\n");
}
