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

// The display the platform would use, as its variable names it.
QString NamedDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool wayland = platform.contains("wayland")
        || (platform.isEmpty() && qgetenv("XDG_SESSION_TYPE") == "wayland" && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    if (wayland)
        return QStringLiteral("the Wayland display \"%1\" named by WAYLAND_DISPLAY")
            .arg(QString::fromLocal8Bit(qgetenv("WAYLAND_DISPLAY")));
    return QStringLiteral("the X display \"%1\" named by DISPLAY").arg(QString::fromLocal8Bit(qgetenv("DISPLAY")));
}

void HoldMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        guardState.held.push_back({type, context.file, context.line, context.function, context.category, text});
        return;
    }
    // Qt's own reason is the first word of the platform plugin itself (not
    // of the plugin loader, which only says that it gave up).
    QString reason;
    for (const HeldMessage& m : guardState.held) {
        const QByteArray category(m.category ? m.category : "");
        if (reason.isEmpty() && category.startsWith("qt.qpa.") && category != "qt.qpa.plugin")
            reason = m.text;
    }
    std::fprintf(stderr, "%s: the editor needs a graphical display, and %s cannot be reached%s.\n",
                 guardState.program, qPrintable(NamedDisplay()),
                 reason.isEmpty() ? "" : qPrintable(QStringLiteral(" (%1)").arg(reason)));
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
    if (hasX11 || hasWayland)
        return {};
    if (x11 && wayland)
        return QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    return QStringLiteral("%1 is not set").arg(QLatin1String(x11 ? "DISPLAY" : "WAYLAND_DISPLAY"));
}

DisplayGuard::DisplayGuard(const char* program)
{
    guardState.program = program;
    guardState.previous = qInstallMessageHandler(HoldMessages);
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
    return QAccessible::isActive();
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
