// Saves a screenshot of an X window, or of the whole screen, as PNG, or only
// the part of it at X,Y of size WxH:
//   xshot OUT.png [WINDOW_ID [X,Y,W,H]]
// Used by the whole-program tests and by `make run` on a machine without a display.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: xshot OUT.png [WINDOW_ID [X,Y,W,H]]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const WId window = argc >= 3 ? QString::fromLatin1(argv[2]).toULongLong(nullptr, 0) : 0;
    int x = 0, y = 0, width = -1, height = -1;
    if (argc == 4 && std::sscanf(argv[3], "%d,%d,%d,%d", &x, &y, &width, &height) != 4) {
        std::fprintf(stderr, "xshot: the part is X,Y,W,H\n");
        return 2;
    }
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(window, x, y, width, height);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "xshot: cannot save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
