// One mouse move over the map view of the real window, from the event to the
// finished paint, against the same event on a view whose redraw copies no tiles.
#include "figures.h"
#include "ratios.h"

#include "gui/tilesheet.h"
#include "files/map_file.h"
#include "model/editor_state.h"
#include "ui/form1.h"
#include "ui/mapview.h"
#include "ui/picturebox.h"
#include "ui/rectshape.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Sends a move to the box, alternating between two cells, and lets the window
// paint what it changed.
void MoveAndPaint(PictureBox* box, int k, Qt::MouseButtons buttons)
{
    const QPointF at(k % 2 ? 100.0 : 140.0, 150.0);
    QMouseEvent move(QEvent::MouseMove, at, box->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(box, &move);
    QApplication::processEvents();
}

// The right button pressed and let go at two points of the box.
void RightDrag(PictureBox* box, QPointF from, QPointF to)
{
    QMouseEvent press(QEvent::MouseButtonPress, from, box->mapToGlobal(from), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, to, box->mapToGlobal(to), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(box, &release);
}

void MoveOverTheEditor(benchmark::State& s, Qt::MouseButtons buttons, bool stamp = false, bool findings = false,
                       bool varied = false)
{
    static EditorState state;
    Form1 window(state, BuiltInTileSheet());
    window.Load();
    window.show();
    auto* view = window.findChild<PictureBox*>(QStringLiteral("picB"));
    if (varied)  // cells unlike the stamp's wherever it goes: all of it shows
        for (int r = 0; r < MAP_SIDE; ++r)
            for (int c = 0; c < MAP_SIDE; ++c)
                state.MapCells[r][c] = std::int16_t((r * 7 + c * 3) % 39);
    if (findings) {
        // Seven slimes, two past the limit, and a frame that is not the
        // player's top-left: findings the stamp moves on every move.
        for (int x = 0; x < 7; ++x)
            state.MapCells[2][x * 2] = 27;
        state.MapCells[6][6] = 19;
        window.showFindings(true);
    }
    if (stamp)  // the whole view as the stamp: 225 cells a move
        RightDrag(view, QPointF(16, 16), QPointF(464, 464));
    QApplication::processEvents();
    int k = 0;
    for (auto _ : s)
        MoveAndPaint(view, k++, buttons);
}

void BM_MouseMoveEditor(benchmark::State& s)
{
    MoveOverTheEditor(s, Qt::NoButton);
}
BENCHMARK(BM_MouseMoveEditor);

void BM_MouseMovePainting(benchmark::State& s)
{
    MoveOverTheEditor(s, Qt::LeftButton);
}
BENCHMARK(BM_MouseMovePainting);

void BM_MouseMoveStamping(benchmark::State& s)
{
    MoveOverTheEditor(s, Qt::LeftButton, true);
}
BENCHMARK(BM_MouseMoveStamping);

// The same with the findings window open: every move rechecks the rules and
// marks what they find.
void BM_MouseMoveStampingFindings(benchmark::State& s)
{
    MoveOverTheEditor(s, Qt::LeftButton, true, true);
}
BENCHMARK(BM_MouseMoveStampingFindings);

// A stamp held, the button up: the stamp shows over other cells at each
// move, see-through.
void BM_MouseMoveStampShown(benchmark::State& s)
{
    MoveOverTheEditor(s, Qt::NoButton, true, false, true);
}
BENCHMARK(BM_MouseMoveStampShown);

// The same window steps for a move, without the tile copies of the redraw.
void BM_MouseMoveNoTiles(benchmark::State& s)
{
    QMainWindow window;
    auto* client = new QWidget(&window);
    client->setFixedSize(Form1::CLIENT_WIDTH, Form1::CLIENT_HEIGHT);
    window.setCentralWidget(client);
    auto* view = new PictureBox({480, 480}, client);
    view->move(8, 8);
    RectShape& frame = *view->addShape(QRect(32, 32, 32, 32));
    QLabel* labels[2] = {new QLabel(QStringLiteral("0"), client), new QLabel(QStringLiteral("0"), client)};
    labels[0]->setGeometry(112, 512, 33, 25);
    labels[1]->setGeometry(184, 512, 33, 25);
    EditorState state;
    QObject::connect(view, &PictureBox::mouseMoved, view, [&](int, double x, double y) {
        state.CursorCol = PixelToCell(x);
        state.CursorRow = PixelToCell(y);
        frame.Move(state.CursorCol * TILE_PX, state.CursorRow * TILE_PX);
        labels[0]->setText(QString::number(CursorCell(state).column));
        labels[1]->setText(QString::number(CursorCell(state).row));
        view->Refresh();
    });
    window.show();
    QApplication::processEvents();
    int k = 0;
    for (auto _ : s)
        MoveAndPaint(view, k++, Qt::NoButton);
}
BENCHMARK(BM_MouseMoveNoTiles);

// A map file outside the window changed, by a rename as git and Tiled
// save, and the change read once it has settled (what the settle timer
// calls): from there to the painted view and the line that says it.
void BM_OutsideChangeToPaintedView(benchmark::State& s)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("castle.dat"));
    MapGrid versions[2]{};
    for (int r = 0; r < MAP_SIDE; ++r)
        for (int c = 0; c < MAP_SIDE; ++c) {
            versions[0][r][c] = std::int16_t((r * 7 + c * 3) % 39);
            versions[1][r][c] = std::int16_t((r * 5 + c * 11) % 39);
        }
    const auto write = [&](int k) {
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(EncodeMapFile(versions[k % 2]));
        file.commit();
    };
    write(0);
    static EditorState state;
    Form1 window(state, BuiltInTileSheet());
    window.Load();
    window.show();
    (void)window.openMap().load(FilePath::fromText(path));
    QApplication::processEvents();
    int k = 1;
    for (auto _ : s) {
        s.PauseTiming();
        write(k++);
        s.ResumeTiming();
        window.openMap().lookNow();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_OutsideChangeToPaintedView);

const bool kRatios =
    AddRatio({"mouse move over the view, event to painted window / same without tile copies",
              "BM_MouseMoveEditor", "BM_MouseMoveNoTiles", target::MouseMovePerMoveWithoutTiles})
    && AddLimit({"mouse move over the view, event to painted window (microseconds)", "BM_MouseMoveEditor", target::MouseMoveMicroseconds})
    && AddLimit({"painting mouse move, event to painted window (microseconds)", "BM_MouseMovePainting", target::PaintingMoveMicroseconds})
    && AddLimit({"mouse move with a 15 x 15 stamp held, event to painted window (microseconds)", "BM_MouseMoveStamping",
                 target::PaintingMoveMicroseconds})
    && AddLimit({"the same with the findings window open (microseconds)", "BM_MouseMoveStampingFindings",
                 target::PaintingMoveMicroseconds})
    && AddLimit({"mouse move with a 15 x 15 stamp shown over other cells (microseconds)", "BM_MouseMoveStampShown",
                 target::PaintingMoveMicroseconds})
    && AddLimit({"outside change to the open map, settled to painted view (microseconds)",
                 "BM_OutsideChangeToPaintedView", target::OutsideChangeMicroseconds});

} // namespace
