// The map file: its bytes, round trips of every cell value, and saves and
// loads that fail without losing the map in memory or the file on disk.
#include "mapfixtures.h"
#include "processes.h"

#include "files/map_file.h"
#include "files/whole_file.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>
#include <string>

#include <csignal>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// A map in which every cell differs from its neighbours, extreme values included.
EditorState PatternState()
{
    EditorState state = SavableState();
    for (int r = 0; r < MAP_SIDE; ++r)
        for (int c = 0; c < MAP_SIDE; ++c)
            state.MapCells[r][c] = static_cast<std::int16_t>(r * 331 + c * 7 - 17000);
    state.MapCells[0][0] = -32768;
    state.MapCells[0][1] = 32767;
    state.MapCells[1][0] = -1;
    state.MapCells[100][100] = 5000;
    return state;
}

// Runs work in a child process and returns the text it reported.
QByteArray ReportFromChild(const std::function<std::string()>& work, int& status)
{
    return InChild([&](int pipe) {
        const std::string report = work();
        (void)!write(pipe, report.data(), report.size());
    }, status);
}

std::string Outcome(const Result& result)
{
    return result ? std::string("saved") : result.message().toStdString();
}

// A state folder that a child turned nobody may keep its copies in, while
// the object lives: a file written in place keeps one there first.
class NobodysState {
public:
    NobodysState() : m_before(qgetenv("XDG_STATE_HOME"))
    {
        QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7777));
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.path()));
    }
    ~NobodysState()
    {
        if (m_before.isEmpty())
            qunsetenv("XDG_STATE_HOME");
        else
            qputenv("XDG_STATE_HOME", m_before);
    }
    QString kept() const { return m_dir.filePath("zelkara/kept"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_before;
};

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
        EditorState state = SavableState();
        QVERIFY(WriteMapFile(FilePath::fromText(path), state));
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
        EditorState state = SavableState();
        state.MapCells[row][column] = 7;
        QVERIFY(WriteMapFile(FilePath::fromText(path), state));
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
        QVERIFY(WriteMapFile(FilePath::fromText(path), saved));
        const QByteArray bytes = ReadAll(path);
        QCOMPARE(CellAt(bytes, MapFileOffset(0, 0)), -32768);
        QCOMPARE(CellAt(bytes, MapFileOffset(1, 0)), -1);
        QCOMPARE(CellAt(bytes, MAP_CELL_BYTES), 14);

        EditorState loaded;
        QVERIFY(ReadMapFile(FilePath::fromText(path), loaded));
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
        QVERIFY(WriteMapFile(FilePath::fromText(path), state));
        QCOMPARE(ReadAll(path).size(), 20404);
        EditorState loaded;
        QVERIFY(ReadMapFile(FilePath::fromText(path), loaded));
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
        QVERIFY(WriteMapFile(FilePath::fromText(path), saved));
        QVERIFY(WriteAll(path, ReadAll(path).left(MAP_CELL_BYTES) + tail));
        EditorState loaded;
        QVERIFY(ReadMapFile(FilePath::fromText(path), loaded));
        QVERIFY(loaded.MapCells == saved.MapCells);
    }

    void readOnlyFileLoads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("locked.dat");
        EditorState saved = PatternState();
        QVERIFY(WriteMapFile(FilePath::fromText(path), saved));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        EditorState loaded;
        QVERIFY(ReadMapFile(FilePath::fromText(path), loaded));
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
        const Result result = ReadMapFile(FilePath::fromText(path), state);
        QVERIFY(!result);
        QVERIFY2(result.message().contains(path), qPrintable(result.message()));
        QVERIFY2(result.message().contains(reason, Qt::CaseInsensitive),
                 qPrintable(result.message()));
        if (size >= 0)  // what a map needs: its cells, the trailer being unread
            QVERIFY2(result.message().contains("a map needs 20402"), qPrintable(result.message()));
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
        QVERIFY(WriteMapFile(FilePath::fromText(path), saved));
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        EditorState state;
        const Result result = ReadMapFile(FilePath::fromText(path), state);
        QVERIFY(!result);
        QVERIFY(result.message().contains("denied", Qt::CaseInsensitive));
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
        const Result result = WriteMapFile(FilePath::fromText(path), state);
        QVERIFY(!result);
        QVERIFY2(result.message().contains(path), qPrintable(result.message()));
        QVERIFY2(result.message().contains(reason, Qt::CaseInsensitive),
                 qPrintable(result.message()));
        QVERIFY(state.MapCells == before);
        QCOMPARE(ReadAll(dir.filePath("plain.txt")), QByteArray("keep me"));
        QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
    }

    // What stands at the path is not a map: refused at once, saying what it
    // is, with no cell changed. Links are followed.
    void notARegularFile_data()
    {
        QTest::addColumn<QString>("target");  // what the link "x.dat" points at; empty: a named pipe
        QTest::addColumn<QString>("reason");
        QTest::newRow("named pipe") << "" << "named pipe";
        QTest::newRow("link to /dev/zero") << "/dev/zero" << "character device";
        QTest::newRow("link to /dev/null") << "/dev/null" << "character device";
        QTest::newRow("link to a folder") << "/tmp" << "directory";
    }

    void notARegularFile()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("x.dat");
        if (target.isEmpty())
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(target, path));
        const QFileInfo before(path);

        EditorState state = PatternState();
        const MapGrid cells = state.MapCells;
        QElapsedTimer took;
        took.start();
        const Result read = ReadMapFile(FilePath::fromText(path), state);
        QVERIFY(took.elapsed() < 2000);
        QVERIFY(!read);
        QVERIFY2(read.message().contains(path) && read.message().contains(reason), qPrintable(read.message()));
        QVERIFY(state.MapCells == cells);

        // Nor is it replaced by a save: the pipe, the link and the device stay.
        const Result written = WriteMapFile(FilePath::fromText(path), state);
        QVERIFY(!written);
        QVERIFY2(written.message().contains(path) && written.message().contains(reason),
                 qPrintable(written.message()));
        const QFileInfo after(path);
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.symLinkTarget(), before.symLinkTarget());
        QVERIFY(!after.isFile());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(), 1);
    }

    // A map the user may write, in a folder the user may not: the save writes
    // it in place, since no temporary file can be made beside it. Where the
    // map may not be written either, the save fails and the file stays.
    void saveInAFolderTheUserMayNotWrite()
    {
        if (geteuid() != 0)
            QSKIP("needs root to act as another user");
        QTemporaryDir dir;
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ReadOther | QFile::ExeOther));
        const QString folder = dir.filePath("maps");
        QVERIFY(QDir(dir.path()).mkdir("maps"));  // root's, 0755
        const QString mine = folder + "/mine.dat", theirs = folder + "/theirs.dat";
        EditorState old = PatternState();
        QVERIFY(WriteMapFile(FilePath::fromText(mine), old));
        QVERIFY(WriteMapFile(FilePath::fromText(theirs), old));
        QCOMPARE(chown(QFile::encodeName(mine).constData(), 65534, 65534), 0);  // nobody's
        const QByteArray theirsBefore = ReadAll(theirs);
        // A link to it from a folder anyone may write: the file it names is
        // still written in place.
        const QString links = dir.filePath("links"), link = links + "/link.dat";
        QVERIFY(QDir(dir.path()).mkdir("links"));
        QVERIFY(QFile::setPermissions(links, QFileDevice::Permissions(0x7777)));
        QVERIFY(QFile::link(mine, link));

        int status = -1;
        const NobodysState nobodysState;
        const QByteArray report = ReportFromChild(
            [&] {
                if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                    return std::string("cannot become nobody");
                EditorState state = SavableState();
                state.MapCells[2][3] = 7;
                const Result a = WriteMapFile(FilePath::fromText(mine), state);
                const Result b = WriteMapFile(FilePath::fromText(theirs), state);
                state.MapCells[2][4] = 8;
                const Result c = WriteMapFile(FilePath::fromText(link), state);
                return Outcome(a) + "|" + Outcome(b) + "|" + Outcome(c);
            },
            status);
        QCOMPARE(status, 0);

        const QList<QByteArray> outcomes = report.split('|');
        QCOMPARE(outcomes.size(), 3);
        QCOMPARE(outcomes[0], QByteArray("saved"));
        QCOMPARE(outcomes[2], QByteArray("saved"));
        const QByteArray saved = ReadAll(mine);
        QCOMPARE(saved.size(), 20404);
        QCOMPARE(CellAt(saved, MapFileOffset(2, 3)), 7);
        QCOMPARE(CellAt(saved, MapFileOffset(2, 4)), 8);
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY2(outcomes[1].contains("Permission denied"), outcomes[1].constData());
        QCOMPARE(ReadAll(theirs), theirsBefore);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    }

    // The disk refuses the save after 8 KiB: the old map stays byte for byte,
    // and the map in memory is unchanged.
    void saveCutShortByTheDisk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("castle.dat");
        EditorState old = SavableState();
        old.MapCells[4][4] = 21;
        QVERIFY(WriteMapFile(FilePath::fromText(path), old));
        const QByteArray before = ReadAll(path);

        // The child saves under a file-size limit, with the signal that would
        // kill it ignored, so that the write itself fails.
        int status = -1;
        const QByteArray report = ReportFromChild(
            [&] {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{8192, 8192};
                setrlimit(RLIMIT_FSIZE, &limit);
                EditorState state = SavableState();
                for (auto& row : state.MapCells)
                    row.fill(33);
                const MapGrid cells = state.MapCells;
                const Result saved = WriteMapFile(FilePath::fromText(path), state);
                return Outcome(saved) + (state.MapCells == cells ? "" : " [map changed]");
            },
            status);
        QCOMPARE(status, 0);

        QVERIFY2(report.startsWith("cannot write " + path.toUtf8() + ": "), report.constData());
        QVERIFY2(report.contains("too large"), report.constData());
        QVERIFY2(!report.contains("[map changed]"), report.constData());
        QCOMPARE(ReadAll(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);  // no half-written leftovers
    }

    // In place (a map the user may write in a folder the user may not), a
    // copy of the old bytes comes first: where even that is cut short (a
    // file-size limit), nothing is written and the map stays a map. (A write
    // in place the disk cuts short is put back: saveOnAFullDisk.)
    void failedSaveInPlaceKeepsTheMap()
    {
        if (geteuid() != 0)
            QSKIP("needs root to act as another user");
        QTemporaryDir dir;
        const QString folder = dir.filePath("maps");
        QVERIFY(QDir(dir.path()).mkdir("maps"));  // root's, 0755
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ReadOther | QFile::ExeOther));
        const QString map = folder + "/map.dat";
        EditorState old = PatternState();
        QVERIFY(WriteMapFile(FilePath::fromText(map), old));
        QCOMPARE(chown(QFile::encodeName(map).constData(), 65534, 65534), 0);
        const QByteArray before = ReadAll(map);

        int status = -1;
        const NobodysState nobodysState;
        const QByteArray report = ReportFromChild(
            [&] {
                std::signal(SIGXFSZ, SIG_IGN);
                if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                    return std::string("cannot become nobody");
                const rlimit limit{10240, 10240};  // ulimit -f 10
                setrlimit(RLIMIT_FSIZE, &limit);
                EditorState state = SavableState();
                for (auto& row : state.MapCells)
                    row.fill(33);
                return Outcome(WriteMapFile(FilePath::fromText(map), state));
            },
            status);
        QCOMPARE(status, 0);
        QVERIFY2(report.contains("File too large") && report.contains("nothing was written"), report.constData());
        QCOMPARE(ReadAll(map), before);
        QVERIFY(QDir(nobodysState.kept()).isEmpty());  // no copy half made
    }

    // On a full disk: a save that swaps a new file in fails and leaves the
    // old one; a save in place over a map of the same size needs no new
    // space and completes; one that would make the map longer fails and
    // leaves it at its old length and bytes.
    void saveOnAFullDisk()
    {
        if (geteuid() != 0)
            QSKIP("needs root to mount a small file system");
        QTemporaryDir dir;
        const QByteArray mountPoint = QFile::encodeName(dir.path());
        if (mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=128k,mode=0755") != 0)
            QSKIP("cannot mount a tmpfs here");
        const auto unmount = qScopeGuard([&] { umount2(mountPoint.constData(), MNT_DETACH); });
        const QString swapped = dir.filePath("swapped.dat");
        const QString same = dir.filePath("same.dat"), shorter = dir.filePath("short.dat");
        EditorState old = PatternState();
        QVERIFY(WriteMapFile(FilePath::fromText(swapped), old));
        QVERIFY(WriteMapFile(FilePath::fromText(same), old));
        QVERIFY(WriteAll(shorter, QByteArray(100, '\x07')));
        for (const QString& path : {same, shorter})
            QCOMPARE(chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        {
            QFile filler(dir.filePath("filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size()) {
            }
        }
        const QByteArray before = ReadAll(swapped);
        EditorState state = SavableState();
        state.MapCells[7][7] = 77;
        const Result full = WriteMapFile(FilePath::fromText(swapped), state);
        QVERIFY(!full);
        QVERIFY2(full.message().contains("No space left on device"), qPrintable(full.message()));
        QCOMPARE(ReadAll(swapped), before);

        int status = -1;
        const NobodysState nobodysState;
        const QByteArray report = ReportFromChild(
            [&] {
                if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                    return std::string("cannot become nobody");
                return Outcome(WriteMapFile(FilePath::fromText(same), state)) + "|"
                    + Outcome(WriteMapFile(FilePath::fromText(shorter), state));
            },
            status);
        QCOMPARE(status, 0);
        const QList<QByteArray> outcomes = report.split('|');
        QCOMPARE(outcomes.size(), 2);
        QCOMPARE(outcomes[0], QByteArray("saved"));
        QCOMPARE(CellAt(ReadAll(same), MapFileOffset(7, 7)), 77);
        QCOMPARE(ReadAll(same).size(), 20404);
        QVERIFY2(outcomes[1].contains("No space left on device") && outcomes[1].contains("is back as it was"),
                 outcomes[1].constData());
        QCOMPARE(ReadAll(shorter), QByteArray(100, '\x07'));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 4);  // no leftovers
    }

    // A file written again stays the same file to the system: its other
    // names (hard links) see the new bytes, and it keeps its owner, group,
    // permissions and extended attributes, through a save and through a
    // batch; nothing of the writer's is left behind.
    void writtenFileKeepsWhatItHas_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("batch");
        QTest::newRow("one name, saved") << false << false;
        QTest::newRow("one name, in a batch") << false << true;
        QTest::newRow("two names, saved") << true << false;
        QTest::newRow("two names, in a batch") << true << true;
    }
    void writtenFileKeepsWhatItHas()
    {
        QFETCH(bool, linked);
        QFETCH(bool, batch);
        QTemporaryDir dir;
        const NobodysState state;
        const QString game = dir.filePath("game.bas"), other = dir.filePath("other.bas");
        QVERIFY(WriteAll(game, "10 REM old\n"));
        const QByteArray name = QFile::encodeName(game);
        QCOMPARE(chmod(name.constData(), 0640), 0);
        if (setxattr(name.constData(), "user.note", "kept", 4, 0) != 0)
            QSKIP("no extended attributes on this file system");
        const bool root = geteuid() == 0;
        if (root)
            QCOMPARE(chown(name.constData(), 1234, 5678), 0);
        if (linked)
            QCOMPARE(link(name.constData(), QFile::encodeName(other).constData()), 0);
        struct stat before {};
        QCOMPARE(stat(name.constData(), &before), 0);

        const QByteArray fresh = "10 REM new, and longer\n";
        if (batch) {
            WriteBatch writes;
            const WriteBatch::Staging staged = writes.stage(FilePath::fromText(game), fresh, {}, 0);
            QVERIFY2(staged.outcome, qPrintable(staged.outcome.reason()));
            for (const auto& [tag, outcome] : writes.flush())
                QVERIFY2(outcome, qPrintable(outcome.reason()));
        } else {
            const WriteOutcome written = WriteWholeFile(FilePath::fromText(game), fresh);
            QVERIFY2(written, qPrintable(written.reason()));
        }
        QCOMPARE(ReadAll(game), fresh);
        struct stat after {};
        QCOMPARE(stat(name.constData(), &after), 0);
        QCOMPARE(after.st_mode & 07777, 0640u);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        char note[8] = {};
        QCOMPARE(getxattr(name.constData(), "user.note", note, sizeof note), 4);
        QCOMPARE(QByteArray(note), QByteArray("kept"));
        if (linked) {
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_nlink, nlink_t(2));
            QCOMPARE(ReadAll(other), fresh);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), linked ? 2 : 1);
        QVERIFY(QDir(state.kept()).isEmpty());
    }

    // A write in place that a kill cut off leaves its copy; the next start
    // puts the old bytes back where the file holds only what the cut-off
    // write can leave, and leaves a file that is whole, or changed since by
    // someone else, as it is. A write still running is left alone.
    void cutOffWriteInPlacePutBack_data()
    {
        QTest::addColumn<QByteArray>("now");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QByteArray>("after");
        const QByteArray old = "10 REM old\n20 END\n", fresh = "10 REM new\n";
        QTest::newRow("half written") << QByteArray("10 REM nld\n20 END\n") << false << old;
        QTest::newRow("written, not yet cut") << QByteArray(fresh + old.mid(fresh.size())) << false << old;
        QTest::newRow("whole") << fresh << false << fresh;
        QTest::newRow("as it was") << old << false << old;
        QTest::newRow("changed since") << QByteArray("10 REM someone else's\n") << false
                                       << QByteArray("10 REM someone else's\n");
        QTest::newRow("still being written") << QByteArray("10 REM nld\n20 END\n") << true
                                             << QByteArray("10 REM nld\n20 END\n");
    }
    void cutOffWriteInPlacePutBack()
    {
        QFETCH(QByteArray, now);
        QFETCH(bool, held);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const NobodysState state;
        const QString game = dir.filePath("game.bas");
        QVERIFY(WriteAll(game, now));
        const FileStatus status = StatusOf(FilePath::fromText(game));
        const QDir kept(state.kept());
        QVERIFY(QDir().mkpath(kept.path()));
        const QString id = "write-0123456789abcdef";
        QVERIFY(WriteAll(kept.filePath(id + ".old"), "10 REM old\n20 END\n"));
        QVERIFY(WriteAll(kept.filePath(id + ".new"), "10 REM new\n"));
        QVERIFY(WriteAll(kept.filePath(id + ".json"),
                         "{\"file\":\"" + QFile::encodeName(game).toBase64() + "\",\"device\":\""
                             + QByteArray::number(status.identity.device) + "\",\"inode\":\""
                             + QByteArray::number(status.identity.inode) + "\"}"));
        QString failure;
        const int lock = held ? CreateHeldLock(FilePath::fromText(kept.filePath(id + ".lock")), failure) : -1;
        const std::vector<FilePath> putBack = PutBackInterruptedWrites();
        QCOMPARE(ReadAll(game), after);
        QCOMPARE(putBack.size(), std::size_t(after != now));
        QCOMPARE(kept.isEmpty(), !held);
        if (held)
            ReleaseLock(lock, FilePath::fromText(kept.filePath(id + ".lock")));
    }

    // A batch of writes puts each file in place only at its flush, and then
    // as the rules said when it was staged: a file that appeared meanwhile
    // where none might be replaced stays; a link is written through; the
    // same name twice is refused; a dropped batch leaves nothing, and
    // nothing of the batch's own stays once it is gone.
    void batchPutsFilesInPlaceAtItsFlush()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        const auto at = [&](const char* name) { return FilePath::fromText(d.filePath(name)); };
        QVERIFY(WriteAll(d.filePath("real.txt"), "old"));
        QVERIFY(QFile::link(d.filePath("real.txt"), d.filePath("link.txt")));
        FileSet written;
        WriteRules keep;
        keep.replace = false;
        keep.written = &written;
        WriteRules replace = keep;
        replace.replace = true;
        {
            WriteBatch batch;
            const auto staged = [](const WriteBatch::Staging& s) { return bool(s.outcome) && s.staged; };
            QVERIFY(staged(batch.stage(at("new.txt"), "new", keep, 0)));
            QVERIFY(staged(batch.stage(at("link.txt"), "through", replace, 1)));
            QCOMPARE(batch.stage(at("new.txt"), "twice", keep, 2).outcome.kind(), WriteOutcome::Kind::WrittenBefore);
            QVERIFY(!QFile::exists(d.filePath("new.txt")));  // not before the flush
            QVERIFY(WriteAll(d.filePath("new.txt"), "theirs"));
            const auto outcomes = batch.flush();
            QCOMPARE(outcomes.size(), std::size_t(2));
            QCOMPARE(outcomes[0].first, 0);
            QCOMPARE(outcomes[0].second.kind(), WriteOutcome::Kind::Exists);
            QVERIFY(outcomes[1].second);
            QCOMPARE(ReadAll(d.filePath("new.txt")), QByteArray("theirs"));
            QCOMPARE(ReadAll(d.filePath("real.txt")), QByteArray("through"));
            QVERIFY(QFileInfo(d.filePath("link.txt")).isSymLink());
            // Written once, the file is not written again under another name.
            QCOMPARE(batch.stage(at("link.txt"), "again", replace, 3).outcome.kind(), WriteOutcome::Kind::WrittenBefore);

            QVERIFY(staged(batch.stage(at("dropped.txt"), "dropped", keep, 4)));
            batch.drop();
            QVERIFY(batch.flush().empty());
        }
        QCOMPARE(d.entryList(QDir::Files | QDir::Hidden | QDir::System),
                 (QStringList{"link.txt", "new.txt", "real.txt"}));
    }

    // Long files load from their first 20,402 bytes, quickly, whatever their length.
    void hugeFileLoadsItsMap()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("huge.dat");
        EditorState saved = SavableState();
        saved.MapCells[100][100] = -5;
        QVERIFY(WriteMapFile(FilePath::fromText(path), saved));
        QFile file(path);
        QVERIFY(file.resize(100 * 1024 * 1024));  // 100 MB, sparse
        EditorState loaded;
        QVERIFY(ReadMapFile(FilePath::fromText(path), loaded));
        QCOMPARE(loaded.MapCells[100][100], -5);
    }
};

QTEST_GUILESS_MAIN(TestMapFile)
#include "tst_mapfile.moc"
