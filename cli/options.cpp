// The subcommands' options and help.
#include "options.h"

#include "messages.h"

#include "files/game_blocks.h"
#include "model/game_rules.h"
#include "model/tile_geometry.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <vector>

// The match is exact and in lower case: "tmx" gives MapFormat::Tmx, "TMX" and "" give nothing.
// Nothing is printed here; a caller turns the empty result into a usage error with UnknownFormat.
std::optional<MapFormat> FormatNamed(const QString& name)
{
    // A format added here also has to be added by hand to the list in UnknownFormat and to the
    // help texts that name the formats, since none of them is built from this table.
    static const std::pair<QLatin1StringView, MapFormat> kNames[] = {
        {QLatin1StringView("dat"), MapFormat::Dat}, {QLatin1StringView("codes"), MapFormat::Codes},
        {QLatin1StringView("tmx"), MapFormat::Tmx}, {QLatin1StringView("tmj"), MapFormat::Tmj},
        {QLatin1StringView("csv"), MapFormat::Csv}};
    for (const auto& [word, format] : kNames)
        if (name == word)
            return format;
    return std::nullopt;
}

// The view returned points at a string literal of the table below, so it stays valid after the
// call, whatever becomes of the name passed in.
QString Synopsis(QLatin1StringView subcommand)
{
    // Written by hand, apart from the options that the Parse functions register: an option added,
    // renamed or dropped there has to be changed here too, or the usage line and the parser
    // disagree.
    static const std::pair<QLatin1StringView, QLatin1StringView> kSynopses[] = {
        {QLatin1StringView("convert"),
         QLatin1StringView("--to FORMAT [--from FORMAT] [-o OUT] [-f] [--base MAP] [--sheet IMAGE] INPUT...")},
        {QLatin1StringView("render"), QLatin1StringView("[--from FORMAT] [-o OUT] [-f] [--sheet IMAGE] [--whole] INPUT...")},
        {QLatin1StringView("check"),
         QLatin1StringView("[--floor LIST] [--from FORMAT] [--lang en|ja] [--json | --format github] INPUT...")},
        {QLatin1StringView("diff"), QLatin1StringView("[--json] [--render OUT.png [--whole]] A B")},
        {QLatin1StringView("merge"),
         QLatin1StringView("[-o OUT] [--name NAME] [--json] [--render OUT.png [--whole]] BASE OURS THEIRS")},
        {QLatin1StringView("export"),
         QLatin1StringView("--into GAMEFILE [--block NAME] [--line TEMPLATE] [--number FIRST[,STEP]] [--strict] "
                           "[--check [--format github]] MAP...")},
        {QLatin1StringView("import"), QLatin1StringView("--from GAMEFILE [--block NAME] [--line TEMPLATE] [--base MAP] -o MAP")},
        {QLatin1StringView("replace"),
         QLatin1StringView("--tile FROM=TO[,FROM=TO...] [--area X,Y,W,H] [--dry-run] (-o OUT | --in-place) MAP...")},
        {QLatin1StringView("tiles"), QLatin1StringView("[--json] MAP...")},
        {QLatin1StringView("help"), QLatin1StringView("[SUBCOMMAND]")},
    };
    for (const auto& [name, synopsis] : kSynopses)
        if (name == subcommand)
            return synopsis;
    // A name without a row gives an empty view, and help() then prints a usage line that ends
    // after the subcommand's name.
    return {};
}

namespace {

QString UnknownFormat(const QString& name)
{
    return QStringLiteral("unknown format \"%1\" (dat, codes, tmx, tmj or csv)").arg(name);
}

// One parser a subcommand: its options, its help, its usage errors.
class Parser {
public:
    // Registers only --help. The Parse functions add their own options and positional arguments
    // next, and have to do so before they call parse or parseMaps.
    Parser(const QString& name, const QString& description) : m_name(name)
    {
        m_parser.setApplicationDescription(description);
        // A single dash before a longer word is read as one long option: -force is --force, not -f
        // -o -r -c -e. This is also why -lead.dat comes back as one unknown option, which
        // parserError explains to the user.
        m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        // Goes straight to Qt's parser and not through addOptions, so its long name is put into
        // m_known by that member's initializer instead.
        m_parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")});
    }

    // Callers use it to describe positional arguments before the parse and to read options and
    // operands after it. Qt has no answers to isSet or value until parse has run.
    QCommandLineParser& parser() { return m_parser; }

    // Registers the options and keeps their long names with the dashes on, as a user types them,
    // for nearestOption to search. An option registered through parser() alone would work but
    // never be suggested.
    void addOptions(const QList<QCommandLineOption>& options)
    {
        m_parser.addOptions(options);
        // One-letter names are left out: {"o", "output"} adds only "--output". Set against a
        // mistyped long word, a single letter would make no useful guess.
        for (const QCommandLineOption& option : options)
            for (const QString& name : option.names())
                if (name.size() > 1)
                    m_known << QStringLiteral("--") + name;
    }

    // Parses; an empty optional means: go on.
    std::optional<int> parse(const QStringList& arguments, qsizetype minInputs, qsizetype maxInputs = -1)
    {
        // Unknown options and missing values stop here, before --help is looked at, so a call with
        // a mistyped option and --help reports the mistake.
        if (!m_parser.parse(arguments))
            return usageError(parserError(arguments));
        // Comes before the inputs are counted, so that "convert --help" works with no map named.
        // The status 0 returned is a value, so the caller stops there and does not go on to run
        // the subcommand.
        if (m_parser.isSet(QStringLiteral("help"))) {
            std::fputs(qUtf8Printable(help()), stdout);
            return 0;
        }
        // A negative maxInputs sets no upper limit. The two wordings below fit the ways this is
        // called: either with an exact count, as diff does with 2 and 2, or with a least count
        // alone, where the one possible mistake is to give too few.
        const qsizetype inputs = m_parser.positionalArguments().size();
        if (inputs < minInputs || (maxInputs >= 0 && inputs > maxInputs))
            return usageError(minInputs == maxInputs ? QStringLiteral("%1 takes %2 inputs").arg(m_name).arg(minInputs)
                                                     : QStringLiteral("no input given"));
        return std::nullopt;
    }

    // Parses a subcommand that reads maps, one or more, one of them perhaps
    // standard input (-) in the format of --from, which goes with it, or
    // else in the one its content tells.
    std::optional<int> parseMaps(const QStringList& arguments, std::optional<MapFormat>& from)
    {
        // Help and usage errors are settled first, so the lines below can rely on at least one
        // operand and on options that parsed.
        if (const std::optional<int> status = parse(arguments, 1))
            return status;
        // Qt's parser leaves a lone "-" among the positional arguments, so it can be counted here.
        // A file really named "-" can be given as "./-", which does not match.
        const qsizetype dashes = m_parser.positionalArguments().count(QStringLiteral("-"));
        if (dashes > 1)
            return usageError(QStringLiteral("standard input (-) can be read only once"));
        // Without --from the caller's value is left untouched, so an empty optional passed in
        // stays empty and means that no format was named.
        if (!m_parser.isSet(QStringLiteral("from")))
            return std::nullopt;
        // A --from that had no standard input to apply to would otherwise be ignored without a
        // word: "--from csv a.dat" is refused, "--from csv -" goes on, and so does "--from csv -
        // a.dat", where it speaks for the "-" alone.
        if (dashes == 0)
            return usageError(QStringLiteral("--from goes with the input - (standard input); a file's format "
                                             "is taken from its extension"));
        const QString name = m_parser.value(QStringLiteral("from"));
        // An empty value needs no check of its own: FormatNamed finds no match for it, and the
        // error then shows the empty name in quotes.
        from = FormatNamed(name);
        if (!from)
            return usageError(UnknownFormat(name));
        return std::nullopt;
    }

    // What the parser found wrong, in the command's words: lower case, the
    // option with its dashes.
    QString parserError(const QStringList& arguments) const
    {
        // Qt gives the names without their dashes and without a value after "=", so the spelling
        // has to be worked out again from the arguments. Only the first unknown name is reported,
        // the same one that nearestOption makes its guess from.
        const QStringList unknown = m_parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            // Named as typed: -lead.dat is a file's name with one dash
            // before it, not --lead.dat.
            const QString& name = unknown.first();
            // The argument as it would look with one dash. It is compared with whole arguments, or
            // with the part before "=", so that "--name" is not mistaken for "-name".
            const QString oneDash = QLatin1Char('-') + name;
            const bool typedWithOne = name.size() == 1 || arguments.contains(oneDash)
                || std::any_of(arguments.begin(), arguments.end(), [&](const QString& a) {
                       // The form with a value: for "-size=3" Qt reports "size", and the argument
                       // is found by its beginning "-size=".
                       return a.startsWith(oneDash + QLatin1Char('='));
                   });
            const QString typed = typedWithOne ? oneDash : QLatin1String("--") + name;
            QString said = QStringLiteral("unknown option %1").arg(typed);
            // Only for longer names, which may well be files: "-lead.dat" gives "unknown option
            // -lead.dat (a file whose name starts with a dash: ./-lead.dat)". A single letter such
            // as "-x" is taken for a mistyped option and gets no such hint.
            if (typedWithOne && name.size() > 1)
                said += QStringLiteral(" (a file whose name starts with a dash: ./%1)").arg(typed);
            return said;
        }
        // Picks the option out of Qt's own English sentence: "Missing value after '--to'." becomes
        // "--to needs a value". If Qt's wording differs, the match fails and the sentence goes
        // through the general clean-up below. Static, so that the pattern is set up once.
        static const QRegularExpression missing(QStringLiteral("^Missing value after '(.+)'\\.$"));
        QString text = m_parser.errorText();
        if (const QRegularExpressionMatch found = missing.match(text); found.hasMatch())
            return QStringLiteral("%1 needs a value").arg(found.captured(1));
        // The full stop goes because usageError may add "; did you mean ...?" straight after the
        // message.
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        // An empty text has no first character to change, hence the test.
        if (!text.isEmpty())
            text[0] = text[0].toLower();
        return text;
    }

    // Prints the message and a pointer to the help on standard error, and returns kTrouble, so
    // that a caller can end with "return p.usageError(...)" in one step. It does not exit by
    // itself: the caller has to return.
    int usageError(const QString& message) const
    {
        // Asked for on each usage error, but it comes back empty once the options have parsed,
        // because the parser then knows of no unknown name. Errors found later, such as a missing
        // --to, therefore carry no guess.
        const QString guess = nearestOption();
        PrintError(message + guess);
        std::fprintf(stderr, "Try 'zelkara-cli %s --help'.\n", qUtf8Printable(m_name));
        return kTrouble;
    }

    // Qt's first line is its own usage line, built from the program's name and the positional
    // arguments. It is replaced by the hand-written synopsis, and the rest, from the first line
    // break on, is kept as Qt laid it out.
    QString help() const
    {
        QString text = m_parser.helpText();
        const qsizetype end = text.indexOf(QLatin1Char('\n'));
        // The Latin-1 copy of the name lives only until the end of this statement. That is long
        // enough, since Synopsis compares with it and returns a view of its own table, not of the
        // name.
        return QStringLiteral("Usage: zelkara-cli %1 %2").arg(m_name, Synopsis(QLatin1StringView(m_name.toLatin1())))
            + text.mid(end);
    }

private:
    // A guess at the option meant by the first unknown one.
    QString nearestOption() const
    {
        const QStringList unknown = m_parser.unknownOptionNames();
        if (unknown.isEmpty())
            return {};
        // The dashes are put back because the entries of m_known have them and DidYouMean leaves
        // them out when it measures a word's length. "--ouput" has 5 letters, so up to 2 changes
        // are allowed; "--output" is 1 away and is suggested.
        return DidYouMean(QStringLiteral("--") + unknown.first(), m_known);
    }

    QString m_name;
    // Starts with --help, which the constructor registers without addOptions.
    QStringList m_known{QStringLiteral("--help")};
    // Holds the result of the last parse as well as the options: the error texts, the unknown
    // names and the values are all read from it afterwards.
    QCommandLineParser m_parser;
};

// For the subcommands whose outputs can go beside their inputs, and for import. Merge and replace
// define an -o of their own, under the same names, because their help says something else about
// it. The long name comes last in the list, and RefuseEmptyValues counts on that.
const QCommandLineOption kOutput({QStringLiteral("o"), QStringLiteral("output")},
                                 QStringLiteral("Where the output goes: - for standard output (one input; no "
                                                "other file is written), a file (one input), or a folder (an "
                                                "existing one, or any path ending in /, made with the first "
                                                "output). Without it, each output goes beside its input."),
                                 QStringLiteral("OUT"));
const QCommandLineOption kForce({QStringLiteral("f"), QStringLiteral("force")},
                                QStringLiteral("Let an output beside its input replace an existing file. Without "
                                               "it such an input fails and the file stays; -o names files that "
                                               "may be replaced. No output ever replaces an input."));
const QCommandLineOption kSheet(QStringLiteral("sheet"),
                                QStringLiteral("The tile sheet image, in place of the built-in one (convert: for "
                                               "tmx and tmj, the image the map refers to)."),
                                QStringLiteral("IMAGE"));
// --whole of diff and merge, which goes with their --render.
const QCommandLineOption kRenderWhole(QStringLiteral("whole"), QStringLiteral("With --render: draw all 101 x 101 cells."));

const QCommandLineOption kJson(QStringLiteral("json"), QStringLiteral("Print one JSON document instead of lines."));

// Not the --from of import, which names the game's source file. parseMaps looks this option up by
// the word "from", so a subcommand that calls parseMaps has to register it.
const QCommandLineOption kFrom(QStringLiteral("from"),
                               QStringLiteral("The format of the map on standard input (an INPUT of -): dat, "
                                              "codes, tmx, tmj or csv. Without it, the one its content tells."),
                               QStringLiteral("FORMAT"));

// Where an option that names an output sends it: "-" for standard output.
OutputTarget TargetOf(const QString& value)
{
    // Only the exact value "-" means standard output; "./-" is a path like any other.
    return value == QLatin1String("-") ? OutputTarget::StandardOutput() : OutputTarget::Named(PathArgument(value));
}

// The operands as the maps they name.
std::vector<MapInput> InputsOf(const QCommandLineParser& parser)
{
    // Keeps the order of the command line. The count has been checked by the parse before this, so
    // the list has at least as many entries as the subcommand asked for.
    const QStringList operands = parser.positionalArguments();
    std::vector<MapInput> inputs;
    inputs.reserve(std::size_t(operands.size()));
    for (const QString& operand : operands)
        inputs.push_back(MapInput::FromArgument(operand));
    return inputs;
}

// An option given an empty value names nothing: a usage error rather than
// the option left out.
std::optional<int> RefuseEmptyValues(Parser& p, std::initializer_list<const QCommandLineOption*> options)
{
    // Catches both --sheet= and --sheet "". Once this has passed, an empty value can only mean
    // that the option was not given, which the callers rely on when they turn values into paths
    // without asking isSet again. Qt hands back the last value where an option is repeated, so
    // that is the one tested. The options listed have to be registered with this parser.
    for (const QCommandLineOption* option : options)
        if (p.parser().isSet(*option) && p.parser().value(*option).isEmpty())
            return p.usageError(QStringLiteral("--%1 needs a value; an empty one names nothing")
                                    .arg(option->names().constLast()));
    return std::nullopt;
}

// Needs a parser that has both kOutput and kForce registered, as convert and render have. Without
// -o the target keeps the default of OutputOptions.
OutputOptions OutputsOf(const QCommandLineParser& parser)
{
    OutputOptions where;
    if (parser.isSet(kOutput))
        where.target = TargetOf(parser.value(kOutput));
    where.force = parser.isSet(kForce);
    return where;
}

// --render OUT.png, the picture of diff and merge, and --whole, which goes
// with it.
std::optional<int> RenderedPictureOf(Parser& p, const QCommandLineOption& render, OutputTarget& target, bool& whole)
{
    QCommandLineParser& parser = p.parser();
    // --whole changes nothing unless a picture is drawn, so alone it is an error and not ignored.
    // The target is written only when --render is there; otherwise it keeps what the caller's
    // options began with.
    if (parser.isSet(kRenderWhole) && !parser.isSet(render))
        return p.usageError(QStringLiteral("--whole goes with --render"));
    if (parser.isSet(render))
        target = TargetOf(parser.value(render));
    whole = parser.isSet(kRenderWhole);
    return std::nullopt;
}

} // namespace

// Returns nothing when the options are ready to use, or else the exit status to end with: 0 after
// the help, kTrouble after a usage error. The options may be partly filled in the second case and
// should not be used.
std::optional<int> ParseConvert(const QStringList& arguments, ConvertOptions& options)
{
    Parser p(QStringLiteral("convert"),
             QStringLiteral("Converts maps between the editor's map file (dat), the game's codes (codes, .txt), "
                            "Tiled's maps (tmx, tmj) and CSV (csv). The input format is taken from the extension. "
                            "A Tiled map written to a file or folder gets the built-in sheet beside it as "
                            "zelkara-sheet.png, unless one is there or --sheet is given."));
    QCommandLineParser& parser = p.parser();
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("The format to write: dat, codes, tmx, tmj or csv."),
                                QStringLiteral("FORMAT"));
    const QCommandLineOption base(QStringLiteral("base"),
                                  QStringLiteral("For codes: the map whose cells fill the rest of the map, and "
                                                 "whose tiles stay where a shared code stands for them."),
                                  QStringLiteral("MAP"));
    p.addOptions({to, kFrom, kOutput, kForce, base, kSheet});
    parser.addPositionalArgument(QStringLiteral("INPUT"), QStringLiteral("The maps to convert."),
                                 QStringLiteral("INPUT..."));
    if (const std::optional<int> status = p.parseMaps(arguments, options.from))
        return status;
    // --to and --from are not in this list because an empty format name already fails FormatNamed.
    if (const std::optional<int> status = RefuseEmptyValues(p, {&kOutput, &base, &kSheet}))
        return status;
    // Asked only now, after the parse, so that --help and a mistyped option are answered first.
    if (!parser.isSet(to))
        return p.usageError(QStringLiteral("--to FORMAT is required"));
    const std::optional<MapFormat> format = FormatNamed(parser.value(to));
    if (!format)
        return p.usageError(UnknownFormat(parser.value(to)));
    const bool tiled = *format == MapFormat::Tmx || *format == MapFormat::Tmj;
    // Only the two Tiled formats refer to an image, so a sheet given with dat, codes or csv would
    // have no effect on the output.
    if (parser.isSet(kSheet) && !tiled)
        return p.usageError(QStringLiteral("--sheet goes with --to tmx or tmj: a %1 map names no tile sheet")
                                .arg(parser.value(to)));
    options.format = *format;
    options.where = OutputsOf(parser);
    // An option left out reads as an empty string, so an empty path here stands for "not given".
    // RefuseEmptyValues has already refused one that was given empty.
    options.base = PathArgument(parser.value(base));
    options.sheet = PathArgument(parser.value(kSheet));
    options.inputs = InputsOf(parser);
    return std::nullopt;
}

namespace {

const QCommandLineOption kBlock(QStringLiteral("block"),
                                QStringLiteral("The block's NAME, as its markers name it: \"zelkara:begin NAME\" and "
                                               "\"zelkara:end NAME\" (default: the map's file name without its "
                                               "extension)."),
                                QStringLiteral("NAME"));
const QCommandLineOption kLine(QStringLiteral("line"),
                               QStringLiteral("Each row's line, {codes} standing for its 30 characters, e.g. "
                                              "'DATA \"{codes}\"' (default: the begin marker's own, after NAME, "
                                              "else the bare codes); {n} at its start stands for the line's "
                                              "number (--number)."),
                               QStringLiteral("TEMPLATE"));

// A whole number of the command line within bounds, or none.
std::optional<qint64> NumberIn(const QString& text, qint64 least, qint64 most)
{
    // Spaces around the number are allowed, but the rest has to be the number alone: " 7 " is 7,
    // while "7x", "" and a number too big for 64 bits give nothing. Both bounds are included.
    // Callers use the failure on "" to catch parts missing from a split list.
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < least || value > most)
        return std::nullopt;
    return value;
}

// --block and --line, checked.
std::optional<int> BlockAndLine(Parser& p, QString& block, QByteArray& lineTemplate)
{
    // Shared by export and import, which both register kBlock and kLine. Without --block the name
    // is left empty, and without --line the template is left empty, for the defaults that their
    // help describes.
    QCommandLineParser& parser = p.parser();
    block = parser.value(kBlock);
    if (parser.isSet(kBlock) && !IsBlockName(block))
        return p.usageError(QStringLiteral("--block: \"%1\" is not a block's name (letters, digits, - and _)").arg(block));
    // The bytes as given, as a file name's are: a template in the game
    // file's own encoding (Shift_JIS) goes in as it is.
    lineTemplate = PathArgument(parser.value(kLine)).native();
    if (!parser.isSet(kLine))
        return std::nullopt;
    // Two forms of the same value: the tests below look at the bytes that will be used, and the
    // messages show this readable form of them.
    const QString shown = PathArgument(parser.value(kLine)).shown();
    // With no {codes} the row's characters would have no place in the line, and with two it would
    // not be clear which copy to read back. 'DATA "{codes}"' holds one and passes.
    if (lineTemplate.count("{codes}") != 1)
        return p.usageError(QStringLiteral("--line: \"%1\" must hold {codes} once").arg(shown));
    // One row, one line: a line break would make a block that does not
    // read back.
    if (lineTemplate.contains('\n') || lineTemplate.contains('\r'))
        return p.usageError(QStringLiteral("--line: \"%1\" holds a line break; each row is one line").arg(shown));
    return std::nullopt;
}

} // namespace

std::optional<int> ParseExport(const QStringList& arguments, ExportOptions& options)
{
    Parser p(QStringLiteral("export"),
             QStringLiteral("Writes each map's 15 rows of codes, as the editor's export gives them, into its block "
                            "of the game's own source file, between a line holding \"zelkara:begin NAME\" and one "
                            "holding \"zelkara:end NAME\". Every other byte of the file stays as it was (its "
                            "encoding, its line endings); the rows end as the begin marker's line does. All the "
                            "maps go in in one write, or none."));
    QCommandLineParser& parser = p.parser();
    const QCommandLineOption into(QStringLiteral("into"), QStringLiteral("The game's source file."),
                                  QStringLiteral("GAMEFILE"));
    const QCommandLineOption strict(QStringLiteral("strict"),
                                    QStringLiteral("Write nothing (status 1) while a map breaks the game's rules, "
                                                   "naming its findings as check does."));
    const QCommandLineOption number(QStringLiteral("number"),
                                    QStringLiteral("The line numbers of the rows, for {n}: the first row's, and the "
                                                   "step to the next (10 when left out). They must lie between the "
                                                   "numbers the marker lines begin with, where they begin with one."),
                                    QStringLiteral("FIRST[,STEP]"));
    const QCommandLineOption check(QStringLiteral("check"),
                                   QStringLiteral("Write nothing: status 0 when every block holds its map's codes, "
                                                  "1 naming each block that does not (a stale block)."));
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("With --check, how stale blocks are named: text (the default) or "
                                                   "github (GitHub Actions' annotations)."),
                                    QStringLiteral("FORMAT"));
    p.addOptions({into, kBlock, kLine, number, strict, check, format});
    parser.addPositionalArgument(QStringLiteral("MAP"), QStringLiteral("The maps to write."), QStringLiteral("MAP..."));
    // A plain parse and not parseMaps: there is no --from for a format here, and "-" is refused
    // further down with a reason of its own.
    if (const std::optional<int> status = p.parse(arguments, 1))
        return status;
    // --number and --format are missing from the list because their own checks below refuse an
    // empty value.
    if (const std::optional<int> status = RefuseEmptyValues(p, {&into, &kBlock, &kLine}))
        return status;
    if (!parser.isSet(into))
        return p.usageError(QStringLiteral("--into GAMEFILE is required"));
    if (const std::optional<int> status = BlockAndLine(p, options.block, options.lineTemplate))
        return status;
    // The name given would be used for more than one map, and they would all aim at the same
    // block.
    if (parser.isSet(kBlock) && parser.positionalArguments().size() > 1)
        return p.usageError(QStringLiteral("--block names the block of one map; several go each into its own"));
    options.gameFile = PathArgument(parser.value(into));
    options.strict = parser.isSet(strict);
    options.check = parser.isSet(check);
    if (parser.isSet(format)) {
        // The value is checked before the pairing with --check, so an unknown word is reported as
        // such even when --check is missing. "text" without --check is refused as well, although
        // it is the default.
        const QString chosen = parser.value(format);
        if (chosen != QLatin1String("text") && chosen != QLatin1String("github"))
            return p.usageError(QStringLiteral("--format: \"%1\" is not text or github").arg(chosen));
        if (!options.check)
            return p.usageError(QStringLiteral("--format goes with --check"));
        options.github = chosen == QLatin1String("github");
    }
    if (parser.isSet(number)) {
        if (parser.positionalArguments().size() > 1)
            return p.usageError(QStringLiteral("--number numbers the rows of one map's block"));
        // "100,20" numbers the rows 100, 120, 140 and so on; "100" alone takes the step 10. "100,"
        // is refused, because the empty second part is no number, and "1,2,3" is refused by its
        // count of parts.
        const QStringList parts = parser.value(number).split(QLatin1Char(','));
        // With these bounds the numbers stay far inside 64 bits: the last of 15 rows is at most
        // 999,999,999,999 + 14 x 1,000,000,000 = 1,013,999,999,999. A step of 0 would give the
        // rows one and the same number, so the least is 1.
        const std::optional<qint64> first = NumberIn(parts.value(0), 0, 999'999'999'999);
        const std::optional<qint64> step = parts.size() > 1 ? NumberIn(parts.value(1), 1, 1'000'000'000) : 10;
        if (parts.size() > 2 || !first || !step)
            return p.usageError(QStringLiteral("--number: \"%1\" is not FIRST[,STEP], whole numbers, STEP 1 or more")
                                    .arg(parser.value(number)));
        options.numbers = RowNumbers{*first, *step};
    }
    // Has to come after --check and --number have been read. With --check the call goes on without
    // numbers. Only a template from --line is looked at; one on a begin marker is not known until
    // the game file is read.
    if (parser.isSet(kLine) && options.lineTemplate.contains("{n}") && !options.numbers && !options.check)
        return p.usageError(QStringLiteral("--line holds {n}: give the rows' numbers with --number FIRST[,STEP]"));
    // The maps are added to the list in the order given, so the caller should pass options whose
    // list is still empty.
    for (const QString& map : parser.positionalArguments()) {
        if (map == QLatin1String("-"))
            return p.usageError(QStringLiteral("export reads its maps from files, whose names name their blocks"));
        options.maps.push_back(PathArgument(map));
    }
    return std::nullopt;
}

std::optional<int> ParseImport(const QStringList& arguments, ImportOptions& options)
{
    Parser p(QStringLiteral("import"),
             QStringLiteral("Reads a map back from its block of the game's source file (as export wrote it), "
                            "the template's text around the codes taken off each row, and writes it to -o in the "
                            "format its extension names."));
    QCommandLineParser& parser = p.parser();
    // Shares its name with kFrom but takes a file and not a format, so the two must not be
    // registered with the same parser.
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("The game's source file."),
                                  QStringLiteral("GAMEFILE"));
    const QCommandLineOption base(QStringLiteral("base"),
                                  QStringLiteral("The map whose cells fill the rest of the map, and whose tiles stay "
                                                 "where a shared code stands for them."),
                                  QStringLiteral("MAP"));
    p.addOptions({from, kBlock, kLine, base, kOutput});
    // No positional arguments at all: the source file comes with --from and the map to write with
    // -o, so a stray operand is an error.
    if (const std::optional<int> status = p.parse(arguments, 0, 0))
        return status;
    if (const std::optional<int> status = RefuseEmptyValues(p, {&from, &kBlock, &kLine, &base, &kOutput}))
        return status;
    if (!parser.isSet(from))
        return p.usageError(QStringLiteral("--from GAMEFILE is required"));
    // The format of the map is taken from the extension of its name, and neither standard output
    // nor a folder has one. This is why -o is required here and narrower than the -o of convert,
    // whose option it shares.
    if (!parser.isSet(kOutput) || parser.value(kOutput) == QLatin1String("-") || parser.value(kOutput).endsWith('/'))
        return p.usageError(QStringLiteral("-o MAP names the map to write"));
    if (const std::optional<int> status = BlockAndLine(p, options.block, options.lineTemplate))
        return status;
    options.gameFile = PathArgument(parser.value(from));
    options.base = PathArgument(parser.value(base));
    options.output = PathArgument(parser.value(kOutput));
    return std::nullopt;
}

std::optional<int> ParseRender(const QStringList& arguments, RenderOptions& options)
{
    Parser p(QStringLiteral("render"),
             QStringLiteral("Draws maps as PNG images, pixel for pixel as the editor's view shows them: the "
                            "top-left 15 x 15 cells (480 x 480 pixels), or the whole map with --whole."));
    QCommandLineParser& parser = p.parser();
    // Stands on its own here, unlike kRenderWhole, which diff and merge accept only together with
    // --render.
    const QCommandLineOption whole(QStringLiteral("whole"),
                                   QStringLiteral("Draw all 101 x 101 cells (3232 x 3232 pixels)."));
    p.addOptions({kFrom, kOutput, kForce, kSheet, whole});
    parser.addPositionalArgument(QStringLiteral("INPUT"), QStringLiteral("The maps to draw."),
                                 QStringLiteral("INPUT..."));
    // Also fills options.from, the one field set before the remaining checks have passed.
    if (const std::optional<int> status = p.parseMaps(arguments, options.from))
        return status;
    if (const std::optional<int> status = RefuseEmptyValues(p, {&kOutput, &kSheet}))
        return status;
    options.where = OutputsOf(parser);
    options.sheet = PathArgument(parser.value(kSheet));
    options.whole = parser.isSet(whole);
    options.inputs = InputsOf(parser);
    return std::nullopt;
}

std::optional<int> ParseCheck(const QStringList& arguments, CheckOptions& options)
{
    Parser p(QStringLiteral("check"),
             QStringLiteral("Checks the game's placement rules on the exported 15 x 15 block: floor-at-1-1, "
                            "enemy-limit, top-left-frame, no-code. Prints PATH:X:Y: RULE: MESSAGE for each "
                            "finding, X and Y as the editor's labels show them."));
    QCommandLineParser& parser = p.parser();
    const QCommandLineOption floor(QStringLiteral("floor"),
                                   QStringLiteral("The floor tiles allowed at X=1, Y=1 (default 0,1,2)."),
                                   QStringLiteral("LIST"));
    const QCommandLineOption language(QStringLiteral("lang"),
                                      QStringLiteral("The language of the messages: en (the default) or ja, "
                                                     "the editor's."),
                                      QStringLiteral("LANG"));
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("How findings are printed: text (the default, PATH:X:Y: RULE: "
                                                   "MESSAGE) or github (::error file=PATH,title=RULE::X,Y: MESSAGE, "
                                                   "GitHub Actions' annotations)."),
                                    QStringLiteral("FORMAT"));
    p.addOptions({floor, kFrom, kJson, language, format});
    parser.addPositionalArgument(QStringLiteral("INPUT"), QStringLiteral("The maps to check."),
                                 QStringLiteral("INPUT..."));
    if (const std::optional<int> status = p.parseMaps(arguments, options.from))
        return status;
    // The default goes in first and is replaced, not extended, by --floor: "--floor 5" allows tile
    // 5 alone, and 0, 1 and 2 no longer.
    options.floorTiles.assign(DefaultFloorTiles().begin(), DefaultFloorTiles().end());
    if (parser.isSet(floor)) {
        options.floorTiles.clear();
        for (const QString& item : parser.value(floor).split(QLatin1Char(','))) {
            // An empty item is no number, so "0,,2" and an empty --floor are both refused here,
            // without RefuseEmptyValues.
            bool ok = false;
            const int tile = item.trimmed().toInt(&ok);
            // The bounds are those of the 16-bit cells, so the cast below cannot change the value:
            // 32767 passes, and 32768, which would turn into -32768, is refused. Negative numbers
            // are allowed, unlike in --tile of replace.
            if (!ok || tile < -32768 || tile > 32767)
                return p.usageError(QStringLiteral("--floor: \"%1\" is not a tile number").arg(item));
            options.floorTiles.push_back(std::int16_t(tile));
        }
    }
    if (parser.isSet(language)) {
        const QString chosen = parser.value(language);
        // "en" passes both tests and changes nothing, so options.language then keeps the value it
        // came with.
        if (chosen == QLatin1String("ja"))
            options.language = RuleLanguage::Japanese;
        else if (chosen != QLatin1String("en"))
            return p.usageError(QStringLiteral("--lang: \"%1\" is not en or ja").arg(chosen));
    }
    options.json = parser.isSet(kJson);
    if (parser.isSet(format)) {
        const QString chosen = parser.value(format);
        if (chosen != QLatin1String("text") && chosen != QLatin1String("github"))
            return p.usageError(QStringLiteral("--format: \"%1\" is not text or github").arg(chosen));
        // Only github clashes with --json, as each would decide the form of the output. "--format
        // text --json" is accepted and gives JSON.
        options.github = chosen == QLatin1String("github");
        if (options.github && options.json)
            return p.usageError(QStringLiteral("--json and --format github: choose one"));
    }
    options.inputs = InputsOf(parser);
    return std::nullopt;
}

std::optional<int> ParseDiff(const QStringList& arguments, DiffOptions& options)
{
    Parser p(QStringLiteral("diff"),
             QStringLiteral("Compares two maps of any of the formats cell by cell. Prints X,Y: OLD -> NEW for "
                            "each differing cell, row by row; with --render, draws B as render does instead, "
                            "each changed cell framed in magenta and black."));
    QCommandLineParser& parser = p.parser();
    const QCommandLineOption render(QStringLiteral("render"),
                                    QStringLiteral("Write a PNG picture of B to OUT (- for standard output): the "
                                                   "top-left 15 x 15 cells, each that differs from A framed."),
                                    QStringLiteral("OUT.png"));
    p.addOptions({kJson, render, kRenderWhole});
    parser.addPositionalArgument(QStringLiteral("A"), QStringLiteral("The old map."));
    parser.addPositionalArgument(QStringLiteral("B"), QStringLiteral("The new map."));
    // Exactly two operands, which is what makes the two at() calls below valid.
    if (const std::optional<int> status = p.parse(arguments, 2, 2))
        return status;
    if (const std::optional<int> status = RefuseEmptyValues(p, {&render}))
        return status;
    // Before the test of --json with --render, so that a --whole without --render is reported
    // first.
    if (const std::optional<int> status = RenderedPictureOf(p, render, options.render, options.whole))
        return status;
    if (parser.isSet(kJson) && parser.isSet(render))
        return p.usageError(QStringLiteral("--json and --render: choose one"));
    options.json = parser.isSet(kJson);
    // diff does not go through parseMaps, having no --from, so it makes this test itself: the
    // first read of standard input would leave nothing for the second.
    if (parser.positionalArguments().count(QStringLiteral("-")) > 1)
        return p.usageError(QStringLiteral("standard input (-) can be read only once"));
    // The order matters: the first operand is the old map and the second the new one, which is
    // also the one that --render draws.
    options.a = MapInput::FromArgument(parser.positionalArguments().at(0));
    options.b = MapInput::FromArgument(parser.positionalArguments().at(1));
    return std::nullopt;
}

std::optional<int> ParseMerge(const QStringList& arguments, MergeOptions& options)
{
    Parser p(QStringLiteral("merge"),
             QStringLiteral("Merges two maps that come from one, cell by cell over the whole map: a cell changed on "
                            "one side takes that side, changed alike on both takes that, changed differently is a "
                            "conflict and keeps OURS. A finding of the game's rules that the merged map has and "
                            "neither side had (for the enemy limit, by count) makes the merge not clean too. Prints "
                            "X,Y: conflict: base B, ours O, theirs T for each conflict and each new finding as check "
                            "prints it (on standard error when -o is -). A BASE of 0 bytes is no common ancestor. "
                            "Exit status: 0 clean, 1 conflicts or new findings (OUT is written all the same), 2 "
                            "trouble. As git's merge driver: zelkara-cli merge --name %P -o %A %O %A %B"));
    QCommandLineParser& parser = p.parser();
    // Built here rather than taken from kOutput because merge writes one file and never a folder,
    // and it has no --force beside it.
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Write the merged map to OUT (- for standard output), in the "
                                                   "format of its name; it may be OURS, never BASE or THEIRS. "
                                                   "Without it only the report is written."),
                                    QStringLiteral("OUT"));
    const QCommandLineOption name(QStringLiteral("name"),
                                  QStringLiteral("The map's own name, whose extension gives the format of an input "
                                                 "or OUT whose name gives none (git's temporary files); else a map "
                                                 "file."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption render(QStringLiteral("render"),
                                    QStringLiteral("Write a PNG picture of the merged map to OUT.png (- for standard "
                                                   "output): the top-left 15 x 15 cells, conflicts framed in magenta, "
                                                   "cells of new findings in yellow."),
                                    QStringLiteral("OUT.png"));
    p.addOptions({output, name, kJson, render, kRenderWhole});
    parser.addPositionalArgument(QStringLiteral("BASE"), QStringLiteral("The common ancestor (0 bytes: none)."));
    parser.addPositionalArgument(QStringLiteral("OURS"), QStringLiteral("Our map."));
    parser.addPositionalArgument(QStringLiteral("THEIRS"), QStringLiteral("Their map."));
    // Exactly three operands, so the at() calls below stay in range.
    if (const std::optional<int> status = p.parse(arguments, 3, 3))
        return status;
    if (const std::optional<int> status = RefuseEmptyValues(p, {&output, &name, &render}))
        return status;
    if (const std::optional<int> status = RenderedPictureOf(p, render, options.render, options.whole))
        return status;
    // Both would go into the same stream, and a reader could not tell the map from the picture.
    // Either one alone may be "-".
    if (parser.isSet(output) && parser.isSet(render) && parser.value(output) == QLatin1String("-")
        && parser.value(render) == QLatin1String("-"))
        return p.usageError(QStringLiteral("-o - and --render -: only one can go to standard output"));
    // Without -o the target keeps its default, and only the report is written.
    if (parser.isSet(output))
        options.output = TargetOf(parser.value(output));
    // Looks at the path's own bytes, and only for a named target. An existing folder given without
    // the final slash is not noticed here.
    if (options.output.kind == OutputTarget::Kind::Named && options.output.path.native().endsWith('/'))
        return p.usageError(QStringLiteral("-o names the merged map's file, not a folder"));
    options.name = parser.value(name);
    options.json = parser.isSet(kJson);
    // The order of git's %O %A %B, as the example in the help passes them.
    options.base = PathArgument(parser.positionalArguments().at(0));
    options.ours = PathArgument(parser.positionalArguments().at(1));
    options.theirs = PathArgument(parser.positionalArguments().at(2));
    return std::nullopt;
}


std::optional<int> ParseReplace(const QStringList& arguments, ReplaceOptions& options)
{
    Parser p(QStringLiteral("replace"),
             QStringLiteral("Replaces tiles across maps: every cell holding FROM becomes TO, all pairs at once "
                            "(3=7,7=3 swaps them). Prints NAME: N cells for each map and the total. Every map is "
                            "read and replaced before any is written: a map that cannot be read fails the call "
                            "(status 2) and none is written. The maps are written to -o, or over themselves with "
                            "--in-place; one of the two is required."));
    QCommandLineParser& parser = p.parser();
    const QCommandLineOption tile(QStringLiteral("tile"), QStringLiteral("The tiles to replace: FROM=TO, or several "
                                                                         "pairs split by commas."),
                                  QStringLiteral("FROM=TO[,FROM=TO...]"));
    const QCommandLineOption area(QStringLiteral("area"),
                                  QStringLiteral("Replace only in the rectangle of W x H cells whose top-left cell "
                                                 "is X, Y (default: the whole map)."),
                                  QStringLiteral("X,Y,W,H"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("Say what would be replaced and write nothing."));
    const QCommandLineOption inPlace(QStringLiteral("in-place"),
                                     QStringLiteral("Write each map over itself, in its own format."));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Where the maps go: a folder (an existing one, or any path ending "
                                                   "in /), each map under its own name; a file or - (standard "
                                                   "output) for one map."),
                                    QStringLiteral("OUT"));
    p.addOptions({tile, area, dryRun, inPlace, output});
    parser.addPositionalArgument(QStringLiteral("MAP"), QStringLiteral("The maps."), QStringLiteral("MAP..."));
    // At least one map, with no upper limit. As with export, "-" gets its own refusal below.
    if (const std::optional<int> status = p.parse(arguments, 1))
        return status;
    if (const std::optional<int> status = RefuseEmptyValues(p, {&tile, &area, &output}))
        return status;
    if (!parser.isSet(tile))
        return p.usageError(QStringLiteral("--tile FROM=TO is required"));
    // The tiles of the sheet are numbered from 0, so the last one is kTiles - 1. Both sides of a
    // pair have to be such a tile.
    constexpr int kTiles = SHEET_COLUMNS * SHEET_ROWS;
    for (const QString& pair : parser.value(tile).split(QLatin1Char(','))) {
        // "3=7" gives two sides. "3" has no second side and fails as an empty number, and "3=7=9"
        // has three and fails by the count. An empty --tile= was refused above, but a comma too
        // many, as in "3=7,", is caught here.
        const QStringList sides = pair.split(QLatin1Char('='));
        const std::optional<qint64> from = NumberIn(sides.value(0), 0, kTiles - 1);
        const std::optional<qint64> to = NumberIn(sides.value(1), 0, kTiles - 1);
        if (sides.size() != 2 || !from || !to)
            return p.usageError(QStringLiteral("--tile: \"%1\" is not FROM=TO, two tiles of the sheet (0-%2)")
                                    .arg(pair)
                                    .arg(kTiles - 1));
        // All pairs act at once, so one tile cannot become two things: "3=7,3=8" is refused, while
        // "3=7,7=3" and "3=7,4=7" are fine. The search covers the pairs stored so far, which
        // assumes that the list was empty at the start.
        const bool twice = std::any_of(options.replacements.begin(), options.replacements.end(),
                                       [&](const auto& r) { return r.first == *from; });
        if (twice)
            return p.usageError(QStringLiteral("--tile: tile %1 is replaced twice").arg(*from));
        // The numbers were checked against kTiles, so the casts keep their values as long as the
        // sheet has no more than 32,768 tiles.
        options.replacements.emplace_back(std::int16_t(*from), std::int16_t(*to));
    }
    if (parser.isSet(area)) {
        const QStringList parts = parser.value(area).split(QLatin1Char(','));
        // The corner counts from 0 and the sizes from 1, hence the different bounds: on a map of
        // 101 cells a side, X runs from 0 to 100 and W from 1 to 101. A missing part reads as
        // empty and gives no number.
        std::optional<qint64> x = NumberIn(parts.value(0), 0, MAP_SIDE - 1), y = NumberIn(parts.value(1), 0, MAP_SIDE - 1);
        std::optional<qint64> w = NumberIn(parts.value(2), 1, MAP_SIDE), h = NumberIn(parts.value(3), 1, MAP_SIDE);
        // The last two tests keep the far edge on the map: "90,0,11,1" ends at 90 + 11 = 101 and
        // passes, "90,0,12,1" would reach 102 and is refused. The numbers are read only after the
        // tests before them have shown that they exist.
        if (parts.size() != 4 || !x || !y || !w || !h || *x + *w > MAP_SIDE || *y + *h > MAP_SIDE)
            return p.usageError(QStringLiteral("--area: \"%1\" is not X,Y,W,H, a rectangle inside the %2 x %2 map")
                                    .arg(parser.value(area))
                                    .arg(MAP_SIDE));
        // The rectangle takes the row before the column and the height before the width, the
        // reverse of the command line: "2,5,3,4" becomes {5, 2, 4, 3}. The bounds above make the
        // casts to int exact.
        options.area = CellRect{int(*y), int(*x), int(*h), int(*w)};
    }
    options.dryRun = parser.isSet(dryRun);
    // Refused in a dry run too, although nothing would be written.
    if (parser.isSet(inPlace) && parser.isSet(output))
        return p.usageError(QStringLiteral("-o and --in-place: choose one"));
    // There is no default place for the outputs, since writing over the inputs has to be asked
    // for. Only a dry run may leave both options out, and its target then keeps the default.
    if (!options.dryRun && !parser.isSet(inPlace) && !parser.isSet(output))
        return p.usageError(QStringLiteral("say where the maps go: -o OUT, or --in-place to write each over itself"));
    if (parser.isSet(inPlace))
        options.where.target = OutputTarget{OutputTarget::Kind::InPlace, {}};
    else if (parser.isSet(output))
        options.where.target = TargetOf(parser.value(output));
    // Named: the caller chose the file, which may be replaced.
    options.where.force = true;
    for (const QString& map : parser.positionalArguments()) {
        // Standard input has neither a name for an output in a folder nor a file to be written
        // over.
        if (map == QLatin1String("-"))
            return p.usageError(QStringLiteral("replace reads its maps from files, whose names name the outputs"));
        // Made from the path directly, since "-", the one operand with another meaning, has just
        // been turned away.
        options.inputs.push_back(MapInput(PathArgument(map)));
    }
    return std::nullopt;
}

std::optional<int> ParseTiles(const QStringList& arguments, TilesOptions& options)
{
    Parser p(QStringLiteral("tiles"),
             QStringLiteral("Counts the tiles each map uses, in the whole map and in the exported 15 x 15 block, "
                            "with their names, and names the sheet's tiles that no map given uses."));
    QCommandLineParser& parser = p.parser();
    p.addOptions({kJson});
    parser.addPositionalArgument(QStringLiteral("MAP"), QStringLiteral("The maps."), QStringLiteral("MAP..."));
    if (const std::optional<int> status = p.parse(arguments, 1))
        return status;
    // tiles takes "-" but has no --from, so it does not use parseMaps and repeats that function's
    // test for a second "-".
    if (parser.positionalArguments().count(QStringLiteral("-")) > 1)
        return p.usageError(QStringLiteral("standard input (-) can be read only once"));
    options.json = parser.isSet(kJson);
    options.inputs = InputsOf(parser);
    return std::nullopt;
}
