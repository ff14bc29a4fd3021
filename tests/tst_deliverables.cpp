// What ships with the programs: the icon, the Windows resource scripts with
// their version records, an install with valid desktop entries and AppStream
// record. The Debian package has a test of its own (tst_package).
#include "fixtures.h"
#include "processes.h"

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

class TestDeliverables : public QObject {
    Q_OBJECT

private slots:
    void icon()
    {
        const QImage png(kBuild + "/assets/zelkara.png");
        QCOMPARE(png.size(), QSize(32, 32));
        QVERIFY(png.hasAlphaChannel());
        QCOMPARE(qAlpha(png.pixel(0, 0)), 0);     // transparent outside the sheet
        QCOMPARE(qAlpha(png.pixel(16, 16)), 255);  // the sheet itself is opaque

        const Ran listed = RunMerged("icotool", {"--list", kBuild + "/assets/zelkara.ico"});
        QCOMPARE(listed.status, 0);
        QVERIFY2(listed.printed().contains("--width=32 --height=32 --bit-depth=8"), qPrintable(listed.printed()));
    }

    void resourceScript_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("Zelkara") << "Zelkara";
        QTest::newRow("Zelkara2") << "Zelkara2";
    }

    // The script compiles with the Windows resource compiler, and the compiled
    // resources hold the version record and the icon group.
    void resourceScript()
    {
        QFETCH(QString, program);
        QTemporaryDir dir;
        const QString res = dir.filePath(program + ".res");
        const QString windres = "x86_64-w64-mingw32-windres";
        const Ran compiled = RunMerged(windres, {"--preprocessor=cpp", "-i", kBuild + "/assets/" + program + ".rc", "-O",
                                           "res", "-o", res});
        QVERIFY2(compiled.status == 0, qPrintable(compiled.printed()));
        const Ran back = RunMerged(windres, {"-i", res, "-O", "rc"});
        QCOMPARE(back.status, 0);
        const QString rc = back.printed();
        const QStringList expected = {
            "FILEVERSION 2, 1, 0, 0",
            "PRODUCTVERSION 2, 1, 0, 0",
            "FILETYPE 0x1",
            "BLOCK \"041104B0\"",
            "VALUE \"ProductName\", \"Zelkara\"",
            "VALUE \"FileVersion\", \"" ZELKARA_VERSION_TEXT "\"",
            "VALUE \"ProductVersion\", \"" ZELKARA_VERSION_TEXT "\"",
            "VALUE \"InternalName\", \"" + program + "\"",
            "VALUE \"OriginalFilename\", \"" + program + ".exe\"",
            "VALUE \"Translation\", 0x411, 1200",
            "1 14 /* RT_GROUP_ICON */",
            "\"\\040\\040\\000\\000\", 1, 8,",  // one 32 x 32 image of 8 bits per pixel
        };
        for (const QString& line : expected)
            QVERIFY2(rc.contains(line), qPrintable(line));
        // Icon, icon group and version record, all marked Japanese (0x0411); the
        // decompiled script names a language where it changes.
        QCOMPARE(rc.count("LANGUAGE "), rc.count("LANGUAGE 17, 1"));
        QVERIFY2(rc.count("LANGUAGE 17, 1") >= 1, qPrintable(rc.left(400)));
    }

    void installIsValid()
    {
        QTemporaryDir stage;
        const Ran installed = RunMerged("cmake", {"--install", kBuild, "--prefix", stage.path()});
        QVERIFY2(installed.status == 0, qPrintable(installed.printed()));
        const QDir root(stage.path());
        for (const char* file : {"bin/Zelkara", "bin/Zelkara2", "bin/zelkara-cli", "share/man/man1/zelkara-cli.1.gz",
                                 "share/man/man1/Zelkara.1.gz", "share/man/man1/Zelkara2.1.gz",
                                 "share/applications/zelkara.desktop", "share/applications/zelkara2.desktop",
                                 "share/mime/packages/zelkara.xml", "share/metainfo/org.zelkara.Zelkara.metainfo.xml"})
            QVERIFY2(QFile::exists(root.filePath(file)), file);
        // The icon in every size of the theme, each its size.
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            QCOMPARE(QImage(root.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/zelkara.png").arg(size))).size(),
                     QSize(size, size));
        QVERIFY(QFileInfo(root.filePath("bin/Zelkara")).isExecutable());

        for (const char* entry : {"zelkara.desktop", "zelkara2.desktop"}) {
            const QString path = root.filePath(QString("share/applications/") + entry);
            const Ran valid = RunMerged("desktop-file-validate", {path});
            QVERIFY2(valid.status == 0 && valid.printed().isEmpty(), qPrintable(valid.printed()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            QVERIFY(text.contains("Name[ja]="));
            QVERIFY(text.contains("Icon=zelkara"));
        }
        // Zelkara opens the map a file manager gives it; Zelkara2 reads the
        // sheet of the folder it starts in, so it is offered for no file.
        QVERIFY(ReadAll(root.filePath("share/applications/zelkara.desktop")).contains("Exec=Zelkara %f\n"));
        QVERIFY(ReadAll(root.filePath("share/applications/zelkara.desktop")).contains("MimeType=application/x-zelkara-map;"));
        // Zelkara2 from its entry asks for the sheet's folder, and takes a
        // picture "Open with" gives as the sheet of its folder.
        QVERIFY(ReadAll(root.filePath("share/applications/zelkara2.desktop")).contains("Exec=Zelkara2 --ask-for-sheet %f\n"));
        QVERIFY(ReadAll(root.filePath("share/applications/zelkara2.desktop")).contains("MimeType=image/bmp;"));
        const Ran metainfo = RunMerged("appstreamcli", {"validate", "--no-net", "--pedantic",
                                                  root.filePath("share/metainfo/org.zelkara.Zelkara.metainfo.xml")});
        QVERIFY2(metainfo.status == 0, qPrintable(metainfo.printed()));
    }


    // With the package's MIME file, the desktop knows a map by its name, and
    // the tools that read further by its trailer.
    void mapFileType()
    {
        QTemporaryDir home;
        const QDir d(home.path());
        QVERIFY(d.mkpath("share/mime/packages"));
        QVERIFY(QFile::copy(QStringLiteral(ZELKARA_SOURCE_DIR "/assets/zelkara-map.xml"),
                            d.filePath("share/mime/packages/zelkara.xml")));
        const Ran updated = RunMerged("update-mime-database", {d.filePath("share/mime")});
        QVERIFY2(updated.status == 0, qPrintable(updated.printed()));
        QByteArray map(20404, '\0');
        map[20402] = 14;
        QVERIFY(WriteAll(d.filePath("castle.dat"), map));
        auto withHome = [&](QProcess&, QProcessEnvironment& env) {
            env.insert("XDG_DATA_HOME", d.filePath("share"));
            env.insert("XDG_DATA_DIRS", "/usr/share");
            env.insert("XDG_CURRENT_DESKTOP", "GNOME");  // xdg-mime asks gio
        };
        const Ran gio = RunProgram("gio", {"info", "-a", "standard::content-type", d.filePath("castle.dat")}, {}, withHome);
        QVERIFY2(gio.printed().contains("standard::content-type: application/x-zelkara-map"), qPrintable(gio.printed()));
        const Ran xdg = RunProgram("xdg-mime", {"query", "filetype", d.filePath("castle.dat")}, {}, withHome);
        QCOMPARE(xdg.printed().trimmed(), QStringLiteral("application/x-zelkara-map"));
    }
};

QTEST_GUILESS_MAIN(TestDeliverables)
#include "tst_deliverables.moc"
