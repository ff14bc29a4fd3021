// The window on Linux.
#include "platform.h"

#include <QAccessible>
#include <QCoreApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/mman.h>

namespace {

struct Mapping {
    void* address;
    size_t length;
};

void Unmap(void* info)
{
    const auto* mapping = static_cast<Mapping*>(info);
    munmap(mapping->address, mapping->length);
    delete mapping;
}

// A message of Qt's, held back; the context's texts are Qt's own literals.
struct HeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};

// What DisplayGuard needs from inside Qt's message handler, which takes no
// object: there is one guard at a time, while QApplication is made.
struct GuardState {
    const char* program = nullptr;
    QtMessageHandler previous = nullptr;
    std::vector<HeldMessage> held;
};
GuardState guardState;

// The platforms Qt tries, in order: those QT_QPA_PLATFORM names, else
// Wayland first in a Wayland session, then X11.
QList<QByteArray> TriedPlatforms()
{
    const QByteArray named = qgetenv("QT_QPA_PLATFORM");
    if (!named.isEmpty()) {
        QList<QByteArray> names;
        for (const QByteArray& name : named.split(';'))
            if (!name.isEmpty())
                names.push_back(name.left(name.indexOf(':') < 0 ? name.size() : name.indexOf(':')));
        return names;
    }
    if (qgetenv("XDG_SESSION_TYPE") == "wayland")
        return {"wayland", "xcb"};
    return {"xcb"};
}

// What became of one platform tried, as a clause: it could not be reached,
// or it broke off while the application was made.
QString PlatformClause(const QByteArray& platform, bool brokeOff)
{
    const QString failed = brokeOff ? QStringLiteral("との接続が切れました") : QStringLiteral("に接続できません");
    if (platform == "xcb")
        return qEnvironmentVariableIsEmpty("DISPLAY")
            ? QStringLiteral("DISPLAY が設定されていません")
            : QStringLiteral("DISPLAY の X ディスプレイ「%1」%2")
                  .arg(QString::fromLocal8Bit(qgetenv("DISPLAY")), failed);
    if (platform.startsWith("wayland"))
        return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
            ? QStringLiteral("WAYLAND_DISPLAY が設定されていません")
            : QStringLiteral("WAYLAND_DISPLAY の Wayland ディスプレイ「%1」%2")
                  .arg(QString::fromLocal8Bit(qgetenv("WAYLAND_DISPLAY")), failed);
    return QStringLiteral("QT_QPA_PLATFORM のプラットフォーム「%1」は使えません")
        .arg(QString::fromLocal8Bit(platform));
}

// What was tried and why it failed, in one line: each platform Qt tried,
// and Qt's own reason where one platform was tried. The reason is the
// platform plugin's own first word (not the plugin loader's, which only says
// that it gave up), or the last word of Qt's before it ended the program.
void SayNoDisplay(bool lastWord)
{
    const QList<QByteArray> tried = TriedPlatforms();
    QStringList clauses;
    for (const QByteArray& platform : tried)
        clauses.push_back(PlatformClause(platform, lastWord));
    QString reason;
    for (const HeldMessage& m : guardState.held) {
        const QByteArray category(m.category ? m.category : "");
        if ((reason.isEmpty() || lastWord) && (category.startsWith("qt.qpa.") || lastWord) && category != "qt.qpa.plugin")
            reason = m.text.trimmed();
    }
    std::fprintf(stderr, "%s: %s%s%s。\n", guardState.program, kNeedsADisplay,
                 qPrintable(clauses.join(QStringLiteral("。また、"))),
                 reason.isEmpty() || tried.size() > 1 ? "" : qPrintable(QStringLiteral(" (%1)").arg(reason)));
    std::fflush(stderr);
}

// Qt ends the program with exit() where a display closes or breaks its
// connection while the application is made; what it said is held, and
// this says it in the one line instead.
void SayNoDisplayAtExit()
{
    if (guardState.program)
        SayNoDisplay(true);
}

void HoldMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        guardState.held.push_back({type, context.file, context.line, context.function, context.category, text});
        return;
    }
    SayNoDisplay(false);
    std::_Exit(1);
}

} // namespace

QString MissingDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool x11 = platform.isEmpty() || platform.contains("xcb");
    const bool wayland = platform.isEmpty() || platform.contains("wayland");
    if (!x11 && !wayland)
        return {};  // offscreen, vnc, ...: the platform says where the window goes
    const bool hasX11 = x11 && !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool hasWayland = wayland && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (hasX11 || hasWayland) {
        // Without a platform named, Qt takes Wayland only in a Wayland session.
        if (platform.isEmpty() && !hasX11 && qgetenv("XDG_SESSION_TYPE") != "wayland")
            return QStringLiteral("DISPLAY が設定されていません (WAYLAND_DISPLAY は設定されていますが、Qt がそれを使うのは "
                                  "XDG_SESSION_TYPE が wayland か、QT_QPA_PLATFORM が wayland のときだけです)");
        return {};
    }
    if (x11 && wayland)
        return QStringLiteral("DISPLAY も WAYLAND_DISPLAY も設定されていません");
    return QStringLiteral("%1 が設定されていません").arg(QLatin1String(x11 ? "DISPLAY" : "WAYLAND_DISPLAY"));
}

DisplayGuard::DisplayGuard(const char* program)
{
    guardState.program = program;
    guardState.previous = qInstallMessageHandler(HoldMessages);
    static const bool sayAtExit = std::atexit(SayNoDisplayAtExit) == 0;
    (void)sayAtExit;
}

DisplayGuard::~DisplayGuard()
{
    qInstallMessageHandler(guardState.previous);
    const std::vector<HeldMessage> held = std::move(guardState.held);
    guardState = {};
    for (const HeldMessage& m : held)
        qt_message_output(m.type, QMessageLogContext(m.file, m.line, m.function, m.category), m.text);
}

void UseJapaneseSystemLocale()
{
    // The C library's locale is taken from the environment as it stands: the
    // Japanese locale need not be installed, and the application's own
    // setlocale() below then fails and leaves this one in place.
    std::setlocale(LC_ALL, "");
    if (!qEnvironmentVariableIsEmpty("LC_ALL"))
        return;
    qputenv("LC_MESSAGES", "ja_JP.UTF-8");
    qputenv("LC_TIME", "ja_JP.UTF-8");
}

bool StartAccessibilityBridge()
{
    const QByteArray kAddress = QByteArrayLiteral("DBUS_SESSION_BUS_ADDRESS");
    const bool noSessionBus = qEnvironmentVariableIsEmpty(kAddress.constData());
    if (noSessionBus)
        qputenv(kAddress.constData(), QByteArrayLiteral("disabled:"));
    const bool active = QAccessible::isActive();
    if (noSessionBus)
        qunsetenv(kAddress.constData());
    return active;
}

QImage PopulatedImage(QSize size)
{
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const size_t length = size_t(bytesPerLine) * size_t(size.height());
    void* memory = length > 0 ? mmap(nullptr, length, PROT_READ | PROT_WRITE,
                                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0)
                              : MAP_FAILED;
    return memory != MAP_FAILED
        ? QImage(static_cast<uchar*>(memory), size.width(), size.height(), bytesPerLine, QImage::Format_RGB32, Unmap,
                 new Mapping{memory, length})
        : QImage(size, QImage::Format_RGB32);
}

QImage BlankImage(QSize size, QRgb background)
{
    QImage image = PopulatedImage(size);
    image.fill(background);
    return image;
}
