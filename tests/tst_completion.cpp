// Completing zelkara-cli in bash, as bash-completion runs the function for a
// command line typed so far: the subcommands, each one's options, the
// formats, and only the file names of the kinds the word takes.
#include "processes.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kCompletion = QStringLiteral(ZELKARA_SOURCE_DIR "/cli/zelkara-cli.bash");
const QString kCli = QStringLiteral(ZELKARA_BUILD_DIR "/cli/zelkara-cli");

// The subcommands the command's help lists.
QStringList Subcommands()
{
    const QString help = RunProgram(kCli, {"--help"}).printed();
    const QString section = help.section("Subcommands:\n", 1).section("\n\n", 0, 0);
    QStringList names;
    for (const QString& line : section.split('\n'))
        if (line.startsWith("  ") && !line.startsWith("   "))
            names << line.trimmed().section(' ', 0, 0);
    return names;
}

// The long options a subcommand's --help lists, sorted, one a line.
QString OptionsOf(const QString& subcommand)
{
    const QString help = RunProgram(kCli, {subcommand, "--help"}).printed();
    QStringList options;
    const QRegularExpression option(QStringLiteral("^\\s+(?:-\\w, )?(--[a-z-]+)"), QRegularExpression::MultilineOption);
    for (auto match = option.globalMatch(help.section("Options:", 1)); match.hasNext();)
        options << match.next().captured(1);
    options.sort();
    return options.join('\n');
}

// What bash offers for the line, sorted, one word per line; the line's
// last word is the one being completed (empty after a space).
QString Offered(const QString& folder, const QString& line)
{
    const QString script = QStringLiteral(
        "source /usr/share/bash-completion/bash_completion\n"
        "source \"$1\"\n"
        "COMP_LINE=$2; COMP_POINT=${#2}\n"
        "read -ra COMP_WORDS <<<\"$2\"\n"
        "[[ $2 == *' ' ]] && COMP_WORDS+=('')\n"
        "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
        "COMPREPLY=()\n"
        "_zelkara_cli zelkara-cli \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
        "printf '%s\\n' \"${COMPREPLY[@]}\" | sort\n");
    const Ran ran = RunProgram("bash", {"-c", script, "bash", kCompletion, line}, folder);
    return ran.status == 0 ? ran.printed().trimmed() : "failed: " + ran.err;
}

} // namespace

class TestCompletion : public QObject {
    Q_OBJECT

private slots:
    void completes_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("offered");
        QTest::newRow("a subcommand begun") << "zelkara-cli co" << "convert";
        QTest::newRow("check's options begun") << "zelkara-cli check --f" << "--floor\n--format\n--from";
        QTest::newRow("formats") << "zelkara-cli convert --to " << "codes\ncsv\ndat\ntmj\ntmx";
        QTest::newRow("formats begun") << "zelkara-cli render --from c" << "codes\ncsv";
        QTest::newRow("maps, any case") << "zelkara-cli convert --to csv "
                                        << "b.TXT\nc.tmx\nd.json\ne.csv\nm.dat\nsub";
        QTest::newRow("maps begun") << "zelkara-cli check m" << "m.dat";
        QTest::newRow("sheets") << "zelkara-cli render --sheet " << "p.png\nsheet.bmp\nsub";
        QTest::newRow("the diff's picture") << "zelkara-cli diff --render " << "p.png\nsub";
        QTest::newRow("nothing after --floor") << "zelkara-cli check --floor " << "";
    }

    void completes()
    {
        QFETCH(QString, line);
        QFETCH(QString, offered);
        QTemporaryDir dir;
        for (const char* name : {"m.dat", "b.TXT", "c.tmx", "d.json", "e.csv", "f.txt.bak", "p.png", "sheet.bmp", "notes"}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        QCOMPARE(Offered(dir.path(), line), offered);
    }

    // What Tab offers is what the command's help lists: its subcommands
    // (after help, all but help itself), and each one's options.
    void offersWhatTheHelpLists()
    {
        QTemporaryDir dir;
        QStringList subcommands = Subcommands();
        QVERIFY(subcommands.contains("convert") && subcommands.contains("help"));
        subcommands.sort();
        QCOMPARE(Offered(dir.path(), "zelkara-cli "), QStringList({"--help", "--version"}).join('\n') + '\n'
                                                          + subcommands.join('\n'));
        subcommands.removeAll("help");
        QCOMPARE(Offered(dir.path(), "zelkara-cli help "), subcommands.join('\n'));
        for (const QString& subcommand : subcommands) {
            const QString options = OptionsOf(subcommand);
            QVERIFY2(options.contains("--help"), qPrintable(subcommand));
            QCOMPARE(Offered(dir.path(), "zelkara-cli " + subcommand + " --"), options);
        }
    }
};

QTEST_GUILESS_MAIN(TestCompletion)
#include "tst_completion.moc"
