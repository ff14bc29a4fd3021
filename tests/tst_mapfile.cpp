// The map file: its bytes, round trips of every cell value, and saves and
// loads that fail without losing the map in memory or the file on disk.
#include "fixtures.h"

#include "map_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <unistd.h>

namespace {

// A map in which every cell differs from its neighbours, extreme values included.
EditorState PatternState()
{
    EditorState state;
    state.ScrollMax = 5;
    for (int r = 0; r < MAP_SIDE; ++r)
        for (int c = 0; c < MAP_SIDE; ++c)
            state.MapCells[r][c] = static_cast<std::int16_t>(r * 331 + c * 7 - 17000);
    state.MapCells[0][0] = -32768;
    state.MapCells[0][1] = 32767;
    state.MapCells[1][0] = -1;
    state.MapCells[100][100] = 5000;
    return state;
}

qint16 CellAt(const QByteArray& bytes, std::size_t offset)
{
    return qFromLittleEndian<qint16>(bytes.constData() + offset);
}

} // namespace

class TestMapFile : public QObject {
    Q_OBJECT

private slots:
    void emptyMapBytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("empty.dat");
        EditorState state;
        state.ScrollMax = 5;
        QVERIFY(WriteMapFile(path.toStdString(), state));
        QByteArray expected(MAP_CELL_BYTES, '\0');
        expected.append("\x0e\x00", 2);
        QCOMPARE(ReadAll(path), expected);
        QCOMPARE(state.FileNumber, 1);
    }

    // Cells lie in column order: the row index varies fastest.
    void cellOffsets_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("offset");
        QTest::newRow("first cell") << 0 << 0 << 0;
        QTest::newRow("row 1") << 1 << 0 << 2;
        QTest::newRow("end of column 0") << 100 << 0 << 200;
        QTest::newRow("start of column 1") << 0 << 1 << 202;
        QTest::newRow("row 2, column 3") << 2 << 3 << 610;
        QTest::newRow("row 14, column 14") << 14 << 14 << 2856;
        QTest::newRow("last cell") << 100 << 100 << 20400;
    }

    void cellOffsets()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, offset);
        QTemporaryDir dir;
        const QString path = dir.filePath("one.dat");
        EditorState state;
        state.ScrollMax = 5;
        state.MapCells[row][column] = 7;
        QVERIFY(WriteMapFile(path.toStdString(), state));
        const QByteArray bytes = ReadAll(path);
        QCOMPARE(bytes.size(), 20404);
        QCOMPARE(bytes.mid(offset, 2), QByteArray("\x07\x00", 2));
        QCOMPARE(bytes.count('\x07'), 1);
    }

    void roundTripKeepsEveryValue()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("pattern.dat");
        EditorState saved = PatternState();
        QVERIFY(WriteMapFile(path.toStdString(), saved));
        const QByteArray bytes = ReadAll(path);
        QCOMPARE(CellAt(bytes, MapFileOffset(0, 0)), -32768);
        QCOMPARE(CellAt(bytes, MapFileOffset(1, 0)), -1);
        QCOMPARE(CellAt(bytes, MAP_CELL_BYTES), 14);

        EditorState loaded;
        QVERIFY(ReadMapFile(path.toStdString(), loaded));
        QVERIFY(loaded.MapCells == saved.MapCells);
        QCOMPARE(loaded.FileNumber, 1);
    }

    // A save replaces the whole file: exactly 20,404 bytes whatever was there.
    void saveReplacesWholeFile_data()
    {
        QTest::addColumn<int>("oldSize");
        QTest::newRow("longer file") << 30000;
        QTest::newRow("shorter file") << 100;
    }

    void saveReplacesWholeFile()
    {
        QFETCH(int, oldSize);
        QTemporaryDir dir;
        const QString path = dir.filePath("old.dat");
        QVERIFY(WriteAll(path, QByteArray(oldSize, '\x55')));
        EditorState state = PatternState();
        QVERIFY(WriteMapFile(path.toStdString(), state));
        QCOMPARE(ReadAll(path).size(), 20404);
        EditorState loaded;
        QVERIFY(ReadMapFile(path.toStdString(), loaded));
        QVERIFY(loaded.MapCells == state.MapCells);
    }

    // The first 20,402 bytes are the map; the trailer and anything after it are not looked at.
    void loadReadsOnlyTheCells_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::newRow("cells alone, 20,402 bytes") << QByteArray();
        QTest::newRow("odd trailer") << QByteArray("\x34\x12", 2);
        QTest::newRow("trailer and more") << QByteArray(5000, '\xff');
    }

    void loadReadsOnlyTheCells()
    {
        QFETCH(QByteArray, tail);
        QTemporaryDir dir;
        const QString path = dir.filePath("map.dat");
        EditorState saved = PatternState();
        QVERIFY(WriteMapFile(path.toStdString(), saved));
        QVERIFY(WriteAll(path, ReadAll(path).left(MAP_CELL_BYTES) + tail));
        EditorState loaded;
        QVERIFY(ReadMapFile(path.toStdString(), loaded));
        QVERIFY(loaded.MapCells == saved.MapCells);
    }

    void readOnlyFileLoads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("locked.dat");
        EditorState saved = PatternState();
        QVERIFY(WriteMapFile(path.toStdString(), saved));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        EditorState loaded;
        QVERIFY(ReadMapFile(path.toStdString(), loaded));
        QVERIFY(loaded.MapCells == saved.MapCells);
    }

    // A failed load changes no cell, creates nothing and says what went wrong.
    void failedLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");  // -1: no file at all
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing.dat" << -1 << "No such file";
        QTest::newRow("directory") << "folder" << -2 << "directory";
        QTest::newRow("empty") << "empty.dat" << 0 << "0 bytes";
        QTest::newRow("one byte short") << "short.dat" << 20401 << "20401 bytes";
        QTest::newRow("half a map") << "half.dat" << 10000 << "10000 bytes";
    }

    void failedLoad()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (size == -2)
            QVERIFY(QDir(dir.path()).mkdir(name));
        else if (size >= 0)
            QVERIFY(WriteAll(path, QByteArray(size, '\x09')));

        EditorState state = PatternState();
        const MapGrid before = state.MapCells;
        const Result result = ReadMapFile(path.toStdString(), state);
        QVERIFY(!result);
        QVERIFY2(QString::fromStdString(result.message()).contains(path), result.message().c_str());
        QVERIFY2(QString::fromStdString(result.message()).contains(reason, Qt::CaseInsensitive),
                 result.message().c_str());
        QVERIFY(state.MapCells == before);
        QCOMPARE(QFile::exists(path), size != -1);
    }

    void unreadableFileIsRefused()
    {
        if (geteuid() == 0)
            QSKIP("root reads every file");
        QTemporaryDir dir;
        const QString path = dir.filePath("secret.dat");
        EditorState saved = PatternState();
        QVERIFY(WriteMapFile(path.toStdString(), saved));
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        EditorState state;
        const Result result = ReadMapFile(path.toStdString(), state);
        QVERIFY(!result);
        QVERIFY(QString::fromStdString(result.message()).contains("denied", Qt::CaseInsensitive));
    }

    // A failed save leaves the file that was there as it was, and says why.
    void failedSave_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("target is a directory") << "folder" << "directory";
        QTest::newRow("folder missing") << "nowhere/map.dat" << "";
        QTest::newRow("parent is a file") << "plain.txt/map.dat" << "";
    }

    void failedSave()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QVERIFY(WriteAll(dir.filePath("plain.txt"), "keep me"));
        const QString path = dir.filePath(target);

        EditorState state = PatternState();
        const MapGrid before = state.MapCells;
        const Result result = WriteMapFile(path.toStdString(), state);
        QVERIFY(!result);
        QVERIFY2(QString::fromStdString(result.message()).contains(path), result.message().c_str());
        QVERIFY2(QString::fromStdString(result.message()).contains(reason, Qt::CaseInsensitive),
                 result.message().c_str());
        QVERIFY(state.MapCells == before);
        QCOMPARE(ReadAll(dir.filePath("plain.txt")), QByteArray("keep me"));
        QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestMapFile)
#include "tst_mapfile.moc"
