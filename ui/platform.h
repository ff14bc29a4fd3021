// What the window needs of the system beyond Qt, in one place: whether a
// display is there at all, the accessibility bridge started early, and the
// view's blank image mapped in one call. This is Linux with X11 or Wayland;
// on Windows or macOS a display is always there, the accessibility bridge
// is in-process, and a plain QImage is as fast.
#pragma once

#include <QImage>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QtMessageHandler>

// The start of the one line that says no window can be shown, in Japanese
// as the programs' other start-up messages (no translator stands yet): the
// reason follows.
inline constexpr const char kNeedsADisplay[] = "エディタにはグラフィカルなディスプレイが必要ですが、";

// Why no window can be shown when it is plain before Qt tries: neither
// variable naming a display is set. Empty when one is, or when
// QT_QPA_PLATFORM names a platform that needs none (offscreen, vnc).
QString MissingDisplay();

// Held while QApplication is made. Where the display named in DISPLAY or
// WAYLAND_DISPLAY cannot be reached (a stale variable after ssh, a closed
// session), Qt ends the program with an abort and advice to reinstall it;
// this prints one line naming the display and Qt's reason instead, and ends
// the program with status 1. Qt's other messages meanwhile are held back
// and passed on once the application stands.
class DisplayGuard {
public:
    explicit DisplayGuard(const char* program);
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;
};

// Makes the locale Qt takes from the environment Japanese for messages and
// dates, before QApplication reads it, unless LC_ALL overrides every
// category. The file dialog formats its sizes ("10 バイト") and dates in that
// locale, not the default one. The C library's locale is set first, from the
// environment as it was: where no Japanese locale is installed, a failed
// setlocale() would leave it "C", and Xlib would then garble the window
// titles it converts.
void UseJapaneseSystemLocale();

// Starts Qt's accessibility bridge now, before the window's images and
// controls exist; it starts at the first accessibility event otherwise. The
// bridge asks the session bus whether a screen reader listens, and the X
// server's root window (AT_SPI_BUS) for one reached without a session bus.
// Where there is no session bus (a bare X server, a remote X display, CI),
// libdbus would start one only to ask: a fork of dbus-launch that costs the
// start a sixth and leaves a bus daemon behind for nobody. That start is
// turned off while the bridge starts (DBUS_SESSION_BUS_ADDRESS "disabled:",
// libdbus's word for it), and the environment is as it was afterwards.
// Elsewhere than Linux and the BSDs there is no AT-SPI and nothing to turn
// off. True when a bridge runs.
bool StartAccessibilityBridge();

// An opaque 32-bit image of the given size, its pixels not yet set, whose
// memory is mapped and made resident in one call rather than a page fault at
// a time: for the 480 x 480 view that halves its cost at start (225 faults,
// over a millisecond where faults are slow, as under virtualisation).
QImage PopulatedImage(QSize size);
// The same filled with the background colour.
QImage BlankImage(QSize size, QRgb background);
