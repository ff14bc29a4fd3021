// The editor's window: the routing of every user event. Cells change only
// through the map document, as undo steps; the view redraws when it says so.
#include "form1.h"

#include "fonts.h"
#include "picturebox.h"
#include "rectshape.h"

#include "files/map_file.h"
#include "files/map_formats.h"
#include "files/map_io.h"
#include "files/text_export.h"
#include "files/tiled_map.h"
#include "gui/tilesheet.h"
#include "model/editing.h"
#include "model/tile_names.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

const QString kLoadFailed = QStringLiteral("マップを読み込めませんでした。");
const QString kPasteFailed = QStringLiteral("貼り付けられませんでした。");

// Tiled's own type for a piece of a map on the clipboard.
const QString kTmxMime = QStringLiteral("text/tmx");

// The tile sheet the Tiled extension gives the maps it opens, by the path it
// has there: a copy naming the same picture pastes into such a map as tiles
// of its own tileset. Installed, beside the extension; in the build tree,
// where the build puts the extension.
QString ExtensionSheetPath()
{
    const QDir programs(QCoreApplication::applicationDirPath());
    const QString installed = programs.absoluteFilePath(QStringLiteral("../share/zelkara/tiled/zelkara-sheet.png"));
    for (const QString& candidate : {installed, programs.absoluteFilePath(QStringLiteral("../tiled/zelkara-sheet.png"))})
        if (const QString real = QFileInfo(candidate).canonicalFilePath(); !real.isEmpty())
            return real;
    return QDir::cleanPath(installed);
}

// Every cell of the grid, as writes.
std::vector<CellWrite> WholeGrid(const MapGrid& cells)
{
    std::vector<CellWrite> writes;
    writes.reserve(MAP_SIDE * MAP_SIDE);
    for (int row = 0; row < MAP_SIDE; ++row)
        for (int column = 0; column < MAP_SIDE; ++column)
            writes.push_back({std::int16_t(row), std::int16_t(column), cells[row][column]});
    return writes;
}

// The stamp in the grid's top-left corner.
MapGrid StampGrid(const Stamp& stamp)
{
    MapGrid cells{};
    for (int r = 0; r < stamp.height; ++r)
        for (int c = 0; c < stamp.width; ++c)
            cells[r][c] = stamp.at(r, c);
    return cells;
}

} // namespace

Form1::Form1(EditorState& state, const QImage& tileSheet, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_document(state), m_common(this)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Zelkara"));
    setFont(WindowFont());
    buildControls(tileSheet);
    buildMenu();
    orderTabs();
    setAcceptDrops(true);
    connectHandlers();
    // Nothing in the window follows a resize, so the window keeps its size.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

Form1::~Form1() = default;

void Form1::connectHandlers()
{
    // The palette and the view take keys as the pointer: a grid of cells each.
    m_view.picA->setKeyGrid(QSize(SHEET_COLUMNS, SHEET_ROWS));
    m_view.picB->setKeyGrid(QSize(VIEW_CELLS, VIEW_CELLS));

    connect(m_view.picA, &PictureBox::mouseMoved, this, &Form1::picA_MouseMove);
    connect(m_view.picA, &PictureBox::clicked, this, &Form1::picA_Click);
    connect(m_view.picB, &PictureBox::mouseMoved, this, &Form1::picB_MouseMove);
    connect(m_view.picB, &PictureBox::clicked, this, &Form1::picB_Click);
    connect(m_view.picB, &PictureBox::leftPressed, this, &Form1::beginStroke);
    connect(m_view.picB, &PictureBox::leftReleased, this, &Form1::endStroke);
    connect(m_view.picB, &PictureBox::rightPressed, this, &Form1::picB_RightDown);
    connect(m_view.picB, &PictureBox::rightReleased, this, &Form1::picB_RightUp);
    connect(m_view.picB, &PictureBox::wheelTurned, this, &Form1::picB_Wheel);

    // Scroll comes at every movement of a dragged thumb (the value follows
    // it), Change after an arrow or page click and once more when the thumb
    // is let go; both copy the value and redraw.
    connect(m_scrX, &QScrollBar::valueChanged, this, &Form1::scrX_Change);
    connect(m_scrX, &QScrollBar::sliderReleased, this, &Form1::scrX_Change);
    connect(m_scrY, &QScrollBar::valueChanged, this, &Form1::scrY_Change);
    connect(m_scrY, &QScrollBar::sliderReleased, this, &Form1::scrY_Change);

    for (QRadioButton* option : m_option1)
        connect(option, &QRadioButton::clicked, this, &Form1::Option1_Click);
    connect(m_comA, &QPushButton::clicked, this, &Form1::SaveMap);
    connect(m_m1_1, &QAction::triggered, this, &Form1::SaveMap);
    connect(m_comB, &QPushButton::clicked, this, &Form1::LoadMap);
    connect(m_m1_2, &QAction::triggered, this, &Form1::LoadMap);
    connect(m_command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(m_command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(m_com3, &QPushButton::clicked, this, &Form1::com3_Click);

    // Whatever changes cells, the view shows it once.
    connect(&m_document, &MapDocument::cellsChanged, this, &Form1::redrawView);
    QUndoStack& undo = m_document.undoStack();
    connect(m_undoAction, &QAction::triggered, &m_document, &MapDocument::undo);
    connect(m_redoAction, &QAction::triggered, &m_document, &MapDocument::redo);
    m_undoAction->setEnabled(false);
    m_redoAction->setEnabled(false);
    connect(&undo, &QUndoStack::canUndoChanged, m_undoAction, &QAction::setEnabled);
    connect(&undo, &QUndoStack::canRedoChanged, m_redoAction, &QAction::setEnabled);

    // The tools from the menu act at the view's cursor, as its keys do.
    auto cursorCell = [this] {
        return QPointF(m_state.CursorCol * TILE_PX + TILE_PX / 2, m_state.CursorRow * TILE_PX + TILE_PX / 2);
    };
    connect(m_pickAction, &QAction::triggered, this, [this, cursorCell] {
        picB_RightDown(cursorCell().x(), cursorCell().y());
        picB_RightUp(cursorCell().x(), cursorCell().y(), {});
    });
    auto rectangleAtCursor = [this, cursorCell](Qt::KeyboardModifiers modifiers) {
        if (!m_rightFrom)
            picB_RightDown(cursorCell().x(), cursorCell().y());
        else
            picB_RightUp(cursorCell().x(), cursorCell().y(), modifiers);
    };
    connect(m_stampAction, &QAction::triggered, this, [rectangleAtCursor] { rectangleAtCursor({}); });
    connect(m_cutAction, &QAction::triggered, this, [rectangleAtCursor] { rectangleAtCursor(Qt::ShiftModifier); });
    connect(m_penAction, &QAction::triggered, this, &Form1::backToPen);
    connect(m_fillAction, &QAction::triggered, this, &Form1::toggleFill);
    connect(m_restoreAction, &QAction::triggered, this, &Form1::restoreEarlierRun);
    connect(m_copyAction, &QAction::triggered, this, &Form1::copyStamp);
    connect(m_pasteAction, &QAction::triggered, this, &Form1::pasteStamp);
}

void Form1::beginStroke()
{
    if (m_tool != Tool::Fill)
        m_stroke.begin(m_tool == Tool::Stamp ? QStringLiteral("スタンプ") : QStringLiteral("ペンで描く"));
}

void Form1::endStroke()
{
    m_stroke.end();
}

void Form1::Load()
{
    InitEditorState(m_state);
    redrawView();
    previewTileZeroAndSetScrollMax();
}

void Form1::previewTileZeroAndSetScrollMax()
{
    ShowTilePreview(m_view, 0, 0);
    m_scrX->setMaximum(m_state.ScrollMax);
    m_scrY->setMaximum(m_state.ScrollMax);
}

void Form1::sizePenFrame(int cells)
{
    m_shaB->setWidth(TILE_PX * cells);
    m_shaB->setHeight(TILE_PX * cells);
}

void Form1::redrawView()
{
    RedrawMapView(m_state, m_view);
    if (m_merge)
        markMerge();
}

void Form1::startMerge(const MergeResult& result, const QString& mergedPath)
{
    m_state.MapCells = result.merged;
    m_merge = MergeSession{mergedPath, result.conflicts, result.newFindings, false};
    m_m1->addSeparator();
    const struct {
        const char* name;
        const char* text;
        QKeySequence keys;
        std::function<void()> work;
    } items[] = {
        {"takeOurs", "自分の側を取る", QKeySequence(Qt::Key_O), [this] { takeSide(false, false); }},
        {"takeTheirs", "相手の側を取る", QKeySequence(Qt::Key_T), [this] { takeSide(true, false); }},
        {"allOurs", "すべて自分の側を取る", QKeySequence(Qt::SHIFT | Qt::Key_O), [this] { takeSide(false, true); }},
        {"allTheirs", "すべて相手の側を取る", QKeySequence(Qt::SHIFT | Qt::Key_T), [this] { takeSide(true, true); }},
        {"nextConflict", "次の衝突へ", QKeySequence(Qt::Key_N), [this] { nextConflict(); }},
    };
    for (const auto& item : items) {
        QAction* action = m_m1->addAction(QString::fromUtf8(item.text));
        action->setObjectName(QLatin1String(item.name));
        action->setShortcut(item.keys);
        connect(action, &QAction::triggered, this, item.work);
    }
    setWindowTitle(QStringLiteral("Zelkara - %1").arg(QFileInfo(mergedPath).fileName()));
    redrawView();
}

int Form1::mergeStatus() const
{
    return m_merge && m_merge->savedResolved ? 0 : 1;
}

void Form1::markMerge()
{
    // Frames drawn into the view's picture, over the cells as they are.
    QPainter painter(&m_view.picB->image());
    auto frame = [&](int x, int y, QColor colour) {
        const int column = x - m_state.ScrollX, row = y - m_state.ScrollY;
        if (column < 0 || row < 0 || column >= VIEW_CELLS || row >= VIEW_CELLS)
            return;
        const QRect cell(column * TILE_PX, row * TILE_PX, TILE_PX, TILE_PX);
        painter.fillRect(QRect(cell.left(), cell.top(), TILE_PX, 2), colour);
        painter.fillRect(QRect(cell.left(), cell.bottom() - 1, TILE_PX, 2), colour);
        painter.fillRect(QRect(cell.left(), cell.top(), 2, TILE_PX), colour);
        painter.fillRect(QRect(cell.right() - 1, cell.top(), 2, TILE_PX), colour);
    };
    for (const MergeConflict& c : m_merge->open)
        frame(c.x, c.y, QColor(255, 0, 255));
    for (const RuleFinding& f : m_merge->findings)
        frame(f.x, f.y, QColor(255, 220, 0));
    painter.end();
    m_view.picB->Refresh();
}

void Form1::takeSide(bool theirs, bool all)
{
    // The cell under the cursor, or with a stamp held, the stamp's rectangle
    // there.
    const int x = m_state.CursorCol + m_state.ScrollX, y = m_state.CursorRow + m_state.ScrollY;
    const int width = m_tool == Tool::Stamp ? m_stamp.width : 1, height = m_tool == Tool::Stamp ? m_stamp.height : 1;
    std::vector<CellWrite> writes;
    std::erase_if(m_merge->open, [&](const MergeConflict& c) {
        if (!all && (c.x < x || c.x >= x + width || c.y < y || c.y >= y + height))
            return false;
        writes.push_back({std::int16_t(c.y), std::int16_t(c.x), theirs ? c.theirs : c.ours});
        return true;
    });
    if (writes.empty())
        return;
    // A side taken that the cell already holds changes no cell: still taken.
    if (!m_document.apply(theirs ? QStringLiteral("相手の側を取る") : QStringLiteral("自分の側を取る"), writes))
        redrawView();
}

void Form1::nextConflict()
{
    if (m_merge->open.empty())
        return;
    // The view reaches the top-left (ScrollMax + 15) cells a side.
    const int reach = m_state.ScrollMax + VIEW_CELLS;
    const int here = (m_state.CursorRow + m_state.ScrollY) * MAP_SIDE + m_state.CursorCol + m_state.ScrollX;
    std::vector<const MergeConflict*> inReach, beyond;
    for (const MergeConflict& c : m_merge->open)
        (c.x < reach && c.y < reach ? inReach : beyond).push_back(&c);
    if (inReach.empty()) {
        QStringList cells;
        for (const MergeConflict* c : beyond)
            cells << QStringLiteral("(%1,%2)").arg(c->x).arg(c->y);
        showFailure(QStringLiteral("画面で見られない場所に衝突があります。"),
                    QStringLiteral("%1: 「すべて自分の側を取る」か「すべて相手の側を取る」で決めてください。")
                        .arg(cells.mid(0, 10).join(QStringLiteral(", "))));
        return;
    }
    const auto after = std::find_if(inReach.begin(), inReach.end(), [&](const MergeConflict* c) {
        return c->y * MAP_SIDE + c->x > here;
    });
    const MergeConflict* next = after != inReach.end() ? *after : inReach.front();
    m_scrX->setValue(std::clamp(next->x - VIEW_CELLS / 2, 0, int(m_state.ScrollMax)));
    m_scrY->setValue(std::clamp(next->y - VIEW_CELLS / 2, 0, int(m_state.ScrollMax)));
    m_state.CursorCol = std::int16_t(next->x - m_state.ScrollX);
    m_state.CursorRow = std::int16_t(next->y - m_state.ScrollY);
    m_shaB->Move(m_state.CursorCol * TILE_PX, m_state.CursorRow * TILE_PX);
    m_view.picB->setKeyCell(QPoint(m_state.CursorCol, m_state.CursorRow));
    redrawView();
}

Result Form1::saveMerged()
{
    const FilePath path = FilePath::fromText(m_merge->path);
    const MapFormat format = FormatOfPath(m_merge->path).value_or(MapFormat::Dat);
    QByteArray bytes;
    if (format == MapFormat::Dat) {
        bytes = EncodeMapFile(m_state);
    } else {
        TiledTileset tileset;
        tileset.image = QStringLiteral("zelkara-sheet.png");
        if (Result encoded = EncodeMap(format, m_state.MapCells, tileset, bytes); !encoded)
            return encoded;
    }
    if (const WriteOutcome written = WriteWholeFile(path, bytes); !written)
        return Result::Failure(written.reason());
    m_merge->savedResolved = m_merge->open.empty();
    return Result::Ok();
}

void Form1::picA_MouseMove(int, double x, double y)
{
    m_state.PaletteCol = PixelToCell(x);
    m_state.PaletteRow = PixelToCell(y);
    m_shaA->Move(m_state.PaletteCol * TILE_PX, m_state.PaletteRow * TILE_PX);
    // With the focus, the palette says the tile under its frame.
    if (m_view.picA->hasFocus() && m_state.PaletteCol >= 0 && m_state.PaletteCol < SHEET_COLUMNS
        && m_state.PaletteRow >= 0 && m_state.PaletteRow < SHEET_ROWS) {
        const auto tile = std::int16_t(m_state.PaletteRow * SHEET_COLUMNS + m_state.PaletteCol);
        m_view.picA->sayName(QStringLiteral("パレット: %1").arg(QString::fromStdString(TileName(tile, m_view.namedTiles))));
    }
}

void Form1::picA_Click()
{
    if (m_state.PaletteCol < 0 || m_state.PaletteCol >= SHEET_COLUMNS || m_state.PaletteRow < 0
        || m_state.PaletteRow >= SHEET_ROWS)
        return;
    SelectPaletteTile(m_state, m_view);
    if (m_tool == Tool::Stamp)
        backToPen();
}

void Form1::picB_MouseMove(int button, double x, double y)
{
    m_state.CursorCol = PixelToCell(x);
    m_state.CursorRow = PixelToCell(y);
    if (m_rightFrom) {
        // The rectangle the right button is drawing, from its corner to here.
        const QPoint to = mapCellAt(x, y);
        const CellRect rect = RectBetween(m_rightFrom->y(), m_rightFrom->x(), to.y(), to.x());
        m_shaB->Move((rect.column - m_state.ScrollX) * TILE_PX, (rect.row - m_state.ScrollY) * TILE_PX);
        m_shaB->setWidth(rect.width * TILE_PX);
        m_shaB->setHeight(rect.height * TILE_PX);
    } else {
        m_shaB->Move(m_state.CursorCol * TILE_PX, m_state.CursorRow * TILE_PX);
    }
    // The left button alone paints; a changed cell redraws the view through
    // the document, and the labels with it.
    if (!(button == 1 && paintAtCursor()))
        redrawView();
}

void Form1::picB_Click()
{
    if (m_tool == Tool::Fill) {
        const int row = m_state.CursorRow + m_state.ScrollY, column = m_state.CursorCol + m_state.ScrollX;
        m_document.apply(QStringLiteral("塗りつぶし"), FloodWrites(m_state, row, column, m_state.SelectedTile));
        return;
    }
    if (!paintAtCursor())
        redrawView();
}

bool Form1::paintAtCursor()
{
    if (m_tool == Tool::Fill)
        return false;
    if (m_tool == Tool::Stamp)
        return m_stroke.extend(StampWrites(m_stamp, m_state.CursorRow + m_state.ScrollY,
                                           m_state.CursorCol + m_state.ScrollX));
    return m_stroke.extend(PenWrites(m_state));
}

QPoint Form1::mapCellAt(double x, double y) const
{
    const int column = std::clamp<int>(PixelToCell(x), 0, VIEW_CELLS - 1);
    const int row = std::clamp<int>(PixelToCell(y), 0, VIEW_CELLS - 1);
    return QPoint(m_state.ScrollX + column, m_state.ScrollY + row);
}

void Form1::picB_RightDown(double x, double y)
{
    if (m_stroke.active())
        return;
    m_rightFrom = mapCellAt(x, y);
}

void Form1::picB_RightUp(double x, double y, Qt::KeyboardModifiers modifiers)
{
    if (!m_rightFrom)
        return;
    const QPoint from = *m_rightFrom, to = mapCellAt(x, y);
    m_rightFrom.reset();
    if (from == to && !(modifiers & Qt::ShiftModifier))
        pickTile(to.y(), to.x());
    else
        takeStamp(RectBetween(from.y(), from.x(), to.y(), to.x()), modifiers & Qt::ShiftModifier);
}

void Form1::pickTile(int row, int column)
{
    // As a palette click: the tile chosen, previewed, framed on the palette
    // where the sheet has it; a value from a file that no tile has is chosen
    // as it is.
    const std::int16_t tile = m_state.MapCells[row][column];
    m_state.SelectedTile = tile;
    const QPoint block = TileBlock(tile);
    ShowTilePreview(m_view, block.x(), block.y());
    if (tile >= 0 && tile < SHEET_COLUMNS * SHEET_ROWS) {
        m_state.PaletteCol = std::int16_t(tile % SHEET_COLUMNS);
        m_state.PaletteRow = std::int16_t(tile / SHEET_COLUMNS);
        m_shaA->Move(block.x(), block.y());
    }
    backToPen();
}

void Form1::takeStamp(CellRect rect, bool cut)
{
    Stamp stamp = TakeStamp(m_state.MapCells, rect);
    if (cut)
        m_document.apply(QStringLiteral("切り取り"), ClearWrites(rect));
    holdStamp(std::move(stamp));
}

void Form1::holdStamp(Stamp stamp)
{
    if (stamp.empty())
        return;
    m_stamp = std::move(stamp);
    setTool(Tool::Stamp);
}

void Form1::backToPen()
{
    m_stamp = {};
    setTool(Tool::Pen);
}

void Form1::toggleFill()
{
    if (m_tool == Tool::Fill) {
        backToPen();
        return;
    }
    m_stamp = {};
    setTool(Tool::Fill);
}

void Form1::setTool(Tool tool)
{
    m_tool = tool;
    // The cursor frame is the stamp's size while one is held, else the pen's.
    m_shaB->Move(m_state.CursorCol * TILE_PX, m_state.CursorRow * TILE_PX);
    if (tool == Tool::Stamp) {
        m_shaB->setWidth(m_stamp.width * TILE_PX);
        m_shaB->setHeight(m_stamp.height * TILE_PX);
    } else {
        sizePenFrame(std::clamp<int>(m_state.PenSize, 1, 4));
    }
    m_view.picB->setAccessibleDescription(viewDescription());
    m_fillAction->setChecked(tool == Tool::Fill);
}

QString Form1::viewDescription() const
{
    switch (m_tool) {
    case Tool::Stamp:
        return QStringLiteral("スタンプ %1×%2 を持っています。Space で押します。Esc でペンに戻ります。")
            .arg(m_stamp.width)
            .arg(m_stamp.height);
    case Tool::Fill:
        return QStringLiteral("塗りつぶしモードです。Space で、つながった同じマップチップを塗ります。F か Esc で"
                              "ペンに戻ります。");
    case Tool::Pen: break;
    }
    return QStringLiteral("矢印キーでカーソルを動かし、Space でペンで描きます。Shift を押しながら動かすと続けて描きます。");
}

void Form1::copyStamp()
{
    if (m_stamp.empty())
        return;
    const MapGrid cells = StampGrid(m_stamp);
    TiledTileset tileset;
    tileset.image = ExtensionSheetPath();
    QByteArray tmx;
    if (const Result encoded = EncodeTmxPiece(cells, m_stamp.width, m_stamp.height, tileset, tmx); !encoded) {
        showFailure(QStringLiteral("コピーできませんでした。"), encoded.message());
        return;
    }
    // The rows as the game's codes, as the export writes them.
    QString codes;
    for (int r = 0; r < m_stamp.height; ++r) {
        for (int c = 0; c < m_stamp.width; ++c)
            codes += QString::fromStdString(TextExportCode(m_stamp.at(r, c)));
        codes += QStringLiteral("\r\n");
    }
    auto* data = new QMimeData;
    data->setData(kTmxMime, tmx);
    data->setText(codes);
    QGuiApplication::clipboard()->setMimeData(data);
}

void Form1::pasteStamp()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    const bool tiled = data->hasFormat(kTmxMime);
    const QByteArray bytes = tiled ? data->data(kTmxMime) : data->text().toUtf8();
    if (bytes.trimmed().isEmpty()) {
        showFailure(kPasteFailed, QStringLiteral("クリップボードにマップがありません。"));
        return;
    }
    if (bytes.size() > MAX_TEXT_MAP_BYTES) {
        showFailure(kPasteFailed, QStringLiteral("クリップボードの内容が大きすぎます (%1 バイト)。").arg(bytes.size()));
        return;
    }
    MapGrid cells{};
    int width = VIEW_CELLS, height = VIEW_CELLS;
    const Result read = tiled ? DecodeTmxPiece(bytes, cells, width, height) : DecodeCodes(bytes, nullptr, cells);
    if (!read) {
        showFailure(kPasteFailed, read.message());
        return;
    }
    holdStamp(TakeStamp(cells, CellRect{0, 0, height, width}));
}

void Form1::nameTilesByNumber()
{
    m_view.namedTiles = false;
}

void Form1::keepRecoveries(const QString& folder)
{
    m_recovery = std::make_unique<Recovery>(m_document, folder);
}

void Form1::restoreEarlierRun()
{
    MapGrid cells{};
    if (!m_recovery || !m_recovery->takeNewest(cells)) {
        QMessageBox box(QMessageBox::Information, windowTitle(), QStringLiteral("戻せる前回の編集はありません。"),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("noRecovery"));
        box.exec();
        return;
    }
    m_document.apply(QStringLiteral("前回の編集を戻す"), WholeGrid(cells));
}

void Form1::picB_Wheel(QPoint angleDelta, Qt::KeyboardModifiers modifiers)
{
    // A horizontal wheel, or the wheel with Shift, scrolls across; one step a
    // notch, through the scroll bar, as a click on its arrow would.
    const bool across = angleDelta.x() != 0 || (modifiers & Qt::ShiftModifier);
    const int delta = angleDelta.x() != 0 ? angleDelta.x() : angleDelta.y();
    int& rest = across ? m_wheelRest.rx() : m_wheelRest.ry();
    rest += delta;
    QScrollBar* bar = across ? m_scrX : m_scrY;
    for (; rest >= 120; rest -= 120)
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    for (; rest <= -120; rest += 120)
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void Form1::scrX_Change()
{
    m_state.ScrollX = static_cast<std::int16_t>(m_scrX->value());
    redrawView();
}

void Form1::scrY_Change()
{
    m_state.ScrollY = static_cast<std::int16_t>(m_scrY->value());
    redrawView();
}

void Form1::Option1_Click()
{
    for (int k = 0; k < 4; ++k) {
        if (m_option1[k]->isChecked()) {
            m_state.PenSize = static_cast<std::int16_t>(k + 1);
            sizePenFrame(k + 1);
        }
    }
    if (m_tool != Tool::Pen)
        backToPen();
}

void Form1::Command1_Click()
{
    m_text1->setPlainText(QString::fromStdString(ExportMapText(m_state.MapCells)));
}

void Form1::Command2_Click()
{
    m_document.apply(QStringLiteral("画面を塗る"), FillWrites(m_state));
    AfterFillScreen(m_state);
    redrawView();
    previewTileZeroAndSetScrollMax();
    // The fill leaves a 1 x 1 pen; the buttons and the frame show it too.
    m_option1[0]->setChecked(true);
    sizePenFrame(1);
    if (m_tool != Tool::Pen)
        backToPen();
}

void Form1::com3_Click()
{
    // Ends the program at once: no question, nothing saved.
    hide();
    QCoreApplication::exit(0);
}

void Form1::SaveMap()
{
    // As git's merge tool: the merged map goes where git said, no dialog.
    if (m_merge) {
        if (const Result saved = saveMerged(); !saved)
            showFailure(QStringLiteral("マップを保存できませんでした。"), saved.message());
        return;
    }
    if (!m_common.ShowSave())
        return;
    m_state.MapPath = m_common.FileName.toStdString();
    FileSet kept;
    if (!m_sheetFile.isEmpty())
        kept.add(m_sheetFile);
    if (const Result written = WriteMapFile(m_state.MapPath, m_state, &kept); !written)
        showFailure(QStringLiteral("マップを保存できませんでした。"), written.message());
    else if (m_recovery)
        m_recovery->notNeeded();
}

void Form1::LoadMap()
{
    if (!m_common.ShowOpen())
        return;
    if (const Result read = loadMapFrom(m_common.FileName.toStdString()); !read)
        showFailure(kLoadFailed, read.message());
}

void Form1::setTileSheet(const QImage& tileSheet)
{
    // The sheet is good again: what was said of a broken one goes.
    if (m_sheetNotTaken)
        m_sheetNotTaken->close();
    m_view.picA->setPicture(tileSheet);
    const QPoint block = TileBlock(m_state.SelectedTile);
    ShowTilePreview(m_view, block.x(), block.y());
    redrawView();
}

void Form1::sheetNotTaken(const QString& reason)
{
    // One message at a time, however many broken steps a save of the
    // picture takes: the last reason in it.
    if (m_sheetNotTaken) {
        m_sheetNotTaken->setInformativeText(reason);
        return;
    }
    // Not modal: painting goes on with the sheet the palette has.
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(),
                                QStringLiteral("map.bmp を読み込めなかったため、今のマップチップのままです。"),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("sheetNotTaken"));
    box->setInformativeText(reason);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
    m_sheetNotTaken = box;
}

void Form1::LoadMapAtStart(const std::string& path)
{
    const Result read = loadMapFrom(path);
    // The message waits for the window, so that it has one to stand over.
    if (!read)
        QTimer::singleShot(0, this, [this, read] { showFailure(kLoadFailed, read.message()); });
}

namespace {

// The one local file a drop brings, or nothing.
std::optional<QString> DroppedFile(const QMimeData* data)
{
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.constFirst().isLocalFile())
        return std::nullopt;
    return urls.constFirst().toLocalFile();
}

} // namespace

void Form1::dragEnterEvent(QDragEnterEvent* event)
{
    if (DroppedFile(event->mimeData()))
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event)
{
    const std::optional<QString> file = DroppedFile(event->mimeData());
    if (!file)
        return;
    event->acceptProposedAction();
    // The drag's source waits for the drop to end: the message comes after.
    const Result read = loadMapFrom(file->toStdString());
    if (!read)
        QTimer::singleShot(0, this, [this, read] { showFailure(kLoadFailed, read.message()); });
}

Result Form1::loadMapFrom(const std::string& path)
{
    // Read aside, so that the load is one undo step of the cells it changes.
    m_state.MapPath = path;
    EditorState read = m_state;
    const Result loaded = ReadMapFile(m_state.MapPath, read);
    m_state.FileNumber = read.FileNumber;
    if (loaded) {
        m_document.apply(QStringLiteral("ロード"), WholeGrid(read.MapCells));
        // The save's dialog starts on the file loaded, as after a save.
        m_common.FileName = QString::fromStdString(path);
        if (m_recovery)
            m_recovery->notNeeded();
    }
    return loaded;
}

void Form1::showFailure(const QString& what, const QString& reason)
{
    QMessageBox box(QMessageBox::Warning, windowTitle(), what, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("failure"));
    box.setInformativeText(reason);
    box.exec();
}
