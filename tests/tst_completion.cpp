// Completing zelkara-cli in bash, as bash-completion runs the function for a
// command line typed so far: the subcommands, each one's options, the
// formats, and only the file names of the kinds the word takes.
#include "processes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kCompletion = QStringLiteral(ZELKARA_SOURCE_DIR "/cli/zelkara-cli.bash");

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
        QTest::newRow("subcommands") << "zelkara-cli " << "--help\n--version\ncheck\nconvert\ndiff\nhelp\nrender";
        QTest::newRow("a subcommand begun") << "zelkara-cli co" << "convert";
        QTest::newRow("convert's options") << "zelkara-cli convert --"
                                           << "--base\n--force\n--from\n--help\n--output\n--sheet\n--to";
        QTest::newRow("check's options begun") << "zelkara-cli check --f" << "--floor\n--from";
        QTest::newRow("diff's options") << "zelkara-cli diff --" << "--help\n--json\n--render\n--whole";
        QTest::newRow("formats") << "zelkara-cli convert --to " << "codes\ncsv\ndat\ntmj\ntmx";
        QTest::newRow("formats begun") << "zelkara-cli render --from c" << "codes\ncsv";
        QTest::newRow("maps, any case") << "zelkara-cli convert --to csv "
                                        << "b.TXT\nc.tmx\nd.json\ne.csv\nm.dat\nsub";
        QTest::newRow("maps begun") << "zelkara-cli check m" << "m.dat";
        QTest::newRow("sheets") << "zelkara-cli render --sheet " << "p.png\nsheet.bmp\nsub";
        QTest::newRow("the diff's picture") << "zelkara-cli diff --render " << "p.png\nsub";
        QTest::newRow("help's subcommands") << "zelkara-cli help " << "check\nconvert\ndiff\nrender";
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
};

QTEST_GUILESS_MAIN(TestCompletion)
#include "tst_completion.moc"
