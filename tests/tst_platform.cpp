// The tricks that depend on the platform, each seen doing its work: the
// accessibility bridge started before the window, the view's image made
// resident in one call, the image plugins set aside and put back, and the
// command's memory kept, interruptions caught and its end without teardown.
// Runs on an X display of its own, where the accessibility bridge is real.
#include "fixtures.h"
#include "processes.h"

#include "cli/platform.h"
#include "gui/pluginpaths.h"
#include "ui/platform.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int forks = 0;

// The lines of /proc/self/maps that name an image plugin.
QByteArrayList ImagePluginsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QByteArrayList plugins;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("/imageformats/"))
            plugins << line.mid(line.lastIndexOf(' ') + 1);
    return plugins;
}

// The resident size of the mapping that holds address, from /proc/self/smaps.
qint64 ResidentKiB(const void* address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    const quintptr at = reinterpret_cast<quintptr>(address);
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        if (dash > 0 && space > dash) {  // "start-end perms offset device inode path"
            const quintptr start = line.left(dash).toULongLong(nullptr, 16);
            const quintptr end = line.mid(dash + 1, space - dash - 1).toULongLong(nullptr, 16);
            inside = start <= at && at < end;
        } else if (inside && line.startsWith("Rss:")) {
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

int reportPipe = -1;

} // namespace

class TestPlatform : public QObject {
    Q_OBJECT

private slots:
    // While the plugin paths are aside, reading a PNG loads no image plugin;
    // put back, every plugin's format reads again. First, as in the editor's
    // start: before anything has looked for a plugin.
    void pluginPathsAside()
    {
        const QStringList paths = QCoreApplication::libraryPaths();
        const QByteArrayList loaded = ImagePluginsLoaded();
        {
            const PluginPathsAside aside;
            QVERIFY(QCoreApplication::libraryPaths().isEmpty());
            QByteArray png = Encoded(QImage(4, 4, QImage::Format_RGB32), "png");
            QBuffer buffer(&png);
            QImageReader reader(&buffer);
            QVERIFY(!reader.read().isNull());
            QCOMPARE(ImagePluginsLoaded(), loaded);
        }
        QCOMPARE(QCoreApplication::libraryPaths(), paths);
        QVERIFY(QImageReader::supportedImageFormats().contains("jpeg"));
    }

    // Before anything else of the test touches accessibility, with no
    // session bus: the bridge starts without libdbus forking a bus of its
    // own, neither then nor when the window's controls raise their first
    // accessibility events, and the environment is as it was.
    void accessibilityBridgeBeforeTheWindow()
    {
        QVERIFY(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
        const int before = forks;
        StartAccessibilityBridge();
        QVERIFY(!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"));
        QPlainTextEdit text;
        text.setPlainText(QStringLiteral("0101"));
        text.show();
        QVERIFY(QTest::qWaitForWindowExposed(&text));
        // An event raised here, and every event the controls posted so far
        // handled: the bridge has had each chance to reach for a bus.
        QAccessibleEvent focus(&text, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
        QVERIFY(EventsPostedSoFarHandled());
        QCOMPARE(forks, before);
    }

    // The view's image is resident as soon as it is made, before a pixel is set.
    void populatedImage()
    {
        const QImage image = PopulatedImage(QSize(480, 480));
        QCOMPARE(image.size(), QSize(480, 480));
        QVERIFY2(ResidentKiB(image.constBits()) >= 480 * 480 * 4 / 1024, qPrintable(QString::number(ResidentKiB(image.constBits()))));
    }

    // Memory a map freed stays with the command for the next one.
    void keepFreedMemory()
    {
#ifdef __SANITIZE_ADDRESS__
        QSKIP("the sanitizer brings an allocator of its own");
#endif
        KeepFreedMemory();
        constexpr size_t kMap = 8 << 20;
        const struct mallinfo2 before = mallinfo2();
        char* volatile block = static_cast<char*>(std::malloc(kMap));  // kept by the optimiser
        std::memset(block, 1, kMap);
        QCOMPARE(mallinfo2().hblks, before.hblks);  // from the heap, not a mapping of its own
        std::free(block);
        const struct mallinfo2 after = mallinfo2();
        QVERIFY(after.fordblks >= kMap);  // kept, not given back
    }

    // SIGINT and SIGTERM are noted instead of ending the command.
    void interruptionsCaught_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
    }

    void interruptionsCaught()
    {
        QFETCH(int, signal);
        int status = -1;
        const QByteArray report = InChild(
            [signal](int pipe) {
                CatchInterruptions();
                raise(signal);
                const QByteArray noted = QByteArray::number(*Interruption());
                (void)!write(pipe, noted.constData(), size_t(noted.size()));
                _exit(0);
            },
            status);
        QCOMPARE(status, 0);
        QCOMPARE(report, QByteArray::number(signal));
    }

    // The command's end flushes what it printed and runs no teardown.
    void endNow()
    {
#ifdef __SANITIZE_ADDRESS__
        QSKIP("sanitizer builds end normally, for their leak checks");
#endif
        int status = -1;
        const QByteArray report = InChild(
            [](int pipe) {
                reportPipe = pipe;
                dup2(pipe, STDOUT_FILENO);
                std::atexit([] { (void)!write(reportPipe, "teardown", 8); });
                std::printf("committed");  // still in stdio's buffer
                EndNow(3);
            },
            status);
        QCOMPARE(status, 3);
        QCOMPARE(report, QByteArray("committed"));
    }
};

// An X display of the test's own, without a session bus, as in CI.
int main(int argc, char** argv)
{
    int fds[2];
    if (pipe(fds) != 0)
        return 1;
    const pid_t xvfb = fork();
    if (xvfb == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string display = ":";
    for (char c = 0; read(fds[0], &c, 1) == 1 && c != '\n';)
        display += c;
    close(fds[0]);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("WAYLAND_DISPLAY");
    pthread_atfork([] { ++forks; }, nullptr, nullptr);
    int status = 1;
    {
        QApplication app(argc, argv);
        TestPlatform test;
        status = QTest::qExec(&test, argc, argv);
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    return status;
}

#include "tst_platform.moc"
