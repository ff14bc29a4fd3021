// The soak run: a million synthetic pointer moves over the map view of the
// real window, offscreen, painting, changing pens and scrolling on the way.
// Prints the resident memory at the start and the end and the time of each
// hundred thousand moves; memory must stay flat and the last hundred
// thousand must not be slower than the first.
//   zelkara_soak [MOVES]
#include "figures.h"
#include "quiet.h"

#include "gui/tilesheet.h"
#include "model/editor_state.h"
#include "ui/form1.h"
#include "ui/picturebox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>

#include <cstdio>
#include <vector>

namespace {

long ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLong();
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    KeepPlatformNoticesOut();
    QApplication app(argc, argv);
    const long moves = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long chunk = std::max(1L, moves / 10);

    static EditorState state;
    Form1 window(state, BuiltInTileSheet());
    window.Load();
    window.show();
    auto* view = window.findChild<PictureBox*>(QStringLiteral("picB"));
    auto* scrX = window.findChild<QScrollBar*>(QStringLiteral("scrX"));
    auto* scrY = window.findChild<QScrollBar*>(QStringLiteral("scrY"));
    QRadioButton* pens[4];
    for (int k = 0; k < 4; ++k)
        pens[k] = window.findChild<QRadioButton*>(QStringLiteral("Option1_%1").arg(k));
    QApplication::processEvents();

    // A warm-up, so that the first chunk does not carry the first paints.
    long rssStart = 0;
    std::vector<double> chunkMs;
    QElapsedTimer timer;
    for (long k = -chunk / 10; k < moves; ++k) {
        if (k == 0) {
            rssStart = ResidentKiB();
            timer.start();
        }
        const long step = k < 0 ? -k : k;
        const QPointF at(double(step * 37 % 560) - 40.0, double(step * 53 % 560) - 40.0);  // also off the view
        const Qt::MouseButtons buttons = (step / 50) % 3 == 0 ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        if (step % 997 == 0)
            scrX->setValue(int(step / 997 % 6));
        if (step % 1009 == 0)
            scrY->setValue(int(step / 1009 % 6));
        if (step % 10007 == 0)
            pens[step / 10007 % 4]->click();
        QApplication::processEvents();
        if (k >= 0 && (k + 1) % chunk == 0)
            chunkMs.push_back(double(timer.restart()));
    }
    const long rssEnd = ResidentKiB();

    std::printf("soak: %ld pointer moves over the map view, offscreen\n", moves);
    for (std::size_t c = 0; c < chunkMs.size(); ++c)
        std::printf("  moves %7ld..%7ld  %8.0f ms  %6.1f us a move\n", long(c) * chunk, long(c + 1) * chunk - 1,
                    chunkMs[c], chunkMs[c] * 1000.0 / double(chunk));
    const double slowdown = chunkMs.empty() ? 0.0 : chunkMs.back() / chunkMs.front();
    const long growth = rssEnd - rssStart;
    std::printf("resident memory at the start %ld KiB, at the end %ld KiB (%+ld KiB)\n", rssStart, rssEnd, growth);
    PrintFiguresHeading("soak");
    const bool steady = PrintFigure("time of the last tenth of the moves / the first tenth", slowdown,
                                    target::SoakLastTenthPerFirstTenth);
    const bool bounded = PrintFigure("memory growth over the run (KiB)", double(growth), target::SoakGrowthKiB, 0);
    return steady && bounded ? 0 : 1;
}
