// Saves a screenshot of an X window, or of the whole screen, as PNG:
//   xshot OUT.png [WINDOW_ID]
// Used by the whole-program tests and by `make run` on a machine without a display.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: xshot OUT.png [WINDOW_ID]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const WId window = argc == 3 ? QString::fromLatin1(argv[2]).toULongLong(nullptr, 0) : 0;
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(window);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "xshot: cannot save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
