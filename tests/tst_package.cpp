// The Debian package that make package has just built, as a person gets
// it: lintian's verdict, its dependencies, the files it holds, and its
// programs run from where it unpacks. It runs where the package is built
// (make package, which CI runs too), not in make test.
#include "fixtures.h"
#include "processes.h"
#include "xsession.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kBuild = QStringLiteral(ZELKARA_BUILD_DIR);

} // namespace

class TestPackage : public QObject {
    Q_OBJECT

private slots:
    // The package passes lintian without an error, depends on the libraries
    // the programs link and on the Japanese font, and the Zelkara it holds
    // starts on a display when unpacked into a throwaway root.
    void debianPackage()
    {
        QTemporaryDir out;
        const QStringList debs = QDir(kBuild).entryList({"zelkara_" ZELKARA_VERSION_TEXT "_*.deb"}, QDir::Files);
        QVERIFY2(debs.size() == 1, "no package: make package builds it, then runs this");
        const QString deb = kBuild + "/" + debs.constFirst();

        const Ran lint = RunMerged("lintian", {"--allow-root", deb});
        const QStringList found = lint.printed().split('\n').filter(QRegularExpression("^[EW]: "));
        QVERIFY2(found.isEmpty(), qPrintable(lint.printed()));  // no error and no warning

        const Ran depends = RunMerged("dpkg-deb", {"--field", deb, "Depends"});
        for (const char* package : {"fonts-ipafont-gothic", "qt6-translations-l10n", "libqt6widgets6", "libqt6gui6", "libc6"})
            QVERIFY2(depends.printed().contains(package), qPrintable(depends.printed()));

        const QString root = out.filePath("root");
        const Ran unpacked = RunMerged("dpkg-deb", {"-x", deb, root});
        QVERIFY2(unpacked.status == 0, qPrintable(unpacked.printed()));
        for (const char* file : {"usr/bin/Zelkara", "usr/bin/Zelkara2", "usr/bin/zelkara-cli",
                                 "usr/share/man/man1/zelkara-cli.1.gz", "usr/share/man/man1/Zelkara.1.gz",
                                 "usr/share/man/man1/Zelkara2.1.gz", "usr/share/applications/zelkara.desktop",
                                 "usr/share/mime/packages/zelkara.xml", "usr/share/doc/zelkara/copyright",
                                 "usr/share/doc/zelkara/changelog.gz", "usr/share/zelkara/tiled/zelkara.js",
                                 "usr/share/zelkara/tiled/zelkara-sheet.png",
                                 "usr/share/bash-completion/completions/zelkara-cli"})
            QVERIFY2(QFile::exists(root + "/" + file), file);
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            QVERIFY(QFile::exists(root + QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/zelkara.png").arg(size)));

        // The command runs from the package as it is, with no display.
        QTemporaryDir work;
        const Ran version = RunMerged(root + "/usr/bin/zelkara-cli", {"--version"});
        QCOMPARE(version.printed(), QString("zelkara-cli " ZELKARA_VERSION_TEXT "\n"));
        // It draws with the module the package brings, and only that.
        const QString map = work.filePath("m.csv");
        QVERIFY(WriteAll(map, QByteArray("0,1,2\n").repeated(3)));
        const Ran drawn = RunMerged(root + "/usr/bin/zelkara-cli", {"render", "-o", work.filePath("m.png"), map});
        QVERIFY2(drawn.status == 0, qPrintable(drawn.printed()));
        QCOMPARE(QImage(work.filePath("m.png")).size(), QSize(480, 480));
        QVERIFY(QFile::exists(root + "/usr/libexec/zelkara/zelkara-cli-draw.so"));
        // Its man page holds every subcommand's options, the newest too.
        const Ran manual = RunMerged("zcat", {root + "/usr/share/man/man1/zelkara-cli.1.gz"});
        for (const char* option : {"\\-\\-render", "\\-\\-from", "\\-\\-floor", "help [SUBCOMMAND]"})
            QVERIFY2(manual.printed().contains(option), option);
        // Its lines kept as they are fit a terminal.
        for (const QString& line : manual.printed().split('\n'))
            QVERIFY2(line.size() <= 82 || !line.startsWith("\\&"), qPrintable(line));
        // The editors' pages: every key, the Japanese words as they are.
        const Ran editorManual = RunMerged("zcat", {root + "/usr/share/man/man1/Zelkara.1.gz"});
        for (const char* word : {"元に戻す", "前回の編集を戻す", "Ctrl+Shift+R", "Shift+arrows", "F10", "ルールの検査",
                                 "Ctrl+K", "すべて直す"})
            QVERIFY2(editorManual.printed().contains(QString::fromUtf8(word)), word);
        QVERIFY(!editorManual.printed().contains("???"));

        XSession x;
        QProcess zelkara;
        x.start(zelkara, root + "/usr/bin/Zelkara", work.path());
        QVERIFY2(!x.waitForWindow("Zelkara").isEmpty(), "the installed Zelkara showed no window");
        zelkara.terminate();
        QVERIFY(zelkara.waitForFinished(5000));
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
