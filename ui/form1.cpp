// The editor's window: the routing of every user event. Cells change only
// through the map document, as undo steps; the view redraws when it says so.
#include "form1.h"

#include "conflictswindow.h"
#include "findingswindow.h"
#include "gameexport.h"
#include "fonts.h"
#include "mapclipboard.h"
#include "picturebox.h"
#include "recoverychooser.h"
#include "replacewindow.h"
#include "rectshape.h"
#include "settings.h"
#include "spokenline.h"
#include "toolwindows.h"

#include "files/map_file.h"
#include "files/text_export.h"
#include "gui/findingmarks.h"
#include "gui/tilesheet.h"
#include "model/editing.h"
#include "model/game_rules.h"
#include "model/tile_names.h"

#include <QAccessible>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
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
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

const QString kLoadFailed = QStringLiteral("マップを読み込めませんでした。");

// In the person's settings: whether the findings window was open.
const QString kFindingsOpen = QStringLiteral("windows/findings");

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

Form1::~Form1()
{
    // The undo stack says its last words as it goes, after the members the
    // caption reads from.
    m_document.undoStack().disconnect(this);
}

void Form1::connectHandlers()
{
    // The palette and the view take keys as the pointer: a grid of cells each.
    m_view.picA->setKeyGrid(QSize(SHEET_COLUMNS, SHEET_ROWS));
    m_view.picB->setKeyGrid(QSize(VIEW_CELLS, VIEW_CELLS));

    connect(m_view.picA, &PictureBox::mouseMoved, this, &Form1::picA_MouseMove);
    // A tile of the palette, with how often the map holds it.
    m_view.picA->setToolTipAt([this](QPoint at) {
        const int column = PixelToCell(at.x()), row = PixelToCell(at.y());
        if (column < 0 || column >= SHEET_COLUMNS || row < 0 || row >= SHEET_ROWS)
            return QString();
        const auto tile = std::int16_t(row * SHEET_COLUMNS + column);
        return QStringLiteral("%1 — このマップに %2 個")
            .arg(QString::fromStdString(TileName(tile, m_view.namedTiles)))
            .arg(CountTile(m_state.MapCells, tile, kWholeMap));
    });
    connect(m_view.picA, &PictureBox::clicked, this, &Form1::picA_Click);
    connect(m_view.picB, &PictureBox::mouseMoved, this, &Form1::picB_MouseMove);
    connect(m_view.picB, &PictureBox::clicked, this, &Form1::picB_Click);
    connect(m_view.picB, &PictureBox::leftPressed, this, &Form1::picB_LeftDown);
    connect(m_view.picB, &PictureBox::leftReleased, this, &Form1::picB_LeftUp);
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
    connect(m_saveHereAction, &QAction::triggered, this, &Form1::saveHere);
    connect(m_saveAsAction, &QAction::triggered, this, &Form1::SaveMap);
    connect(m_comB, &QPushButton::clicked, this, &Form1::LoadMap);
    connect(m_m1_2, &QAction::triggered, this, &Form1::LoadMap);
    connect(m_command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(m_command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(m_com3, &QPushButton::clicked, this, &Form1::com3_Click);

    m_spoken = new SpokenLine(this);

    // Whatever changes cells, the view shows it once.
    connect(&m_document, &MapDocument::cellsChanged, this, &Form1::redrawView);
    QUndoStack& undo = m_document.undoStack();
    // Said once done: what the step was, and in a merge what is left.
    connect(m_undoAction, &QAction::triggered, this, [this] {
        const QString step = m_document.undoStack().undoText();
        if (m_document.undoStack().canUndo()) {
            m_document.undo();
            sayDone(QStringLiteral("元に戻しました: %1").arg(step));
        }
    });
    connect(m_redoAction, &QAction::triggered, this, [this] {
        const QString step = m_document.undoStack().redoText();
        if (m_document.undoStack().canRedo()) {
            m_document.redo();
            sayDone(QStringLiteral("やり直しました: %1").arg(step));
        }
    });
    m_undoAction->setEnabled(false);
    m_redoAction->setEnabled(false);
    connect(&undo, &QUndoStack::canUndoChanged, m_undoAction, &QAction::setEnabled);
    connect(&undo, &QUndoStack::canRedoChanged, m_redoAction, &QAction::setEnabled);
    // The caption's mark of unsaved edits: away from the state last saved or
    // loaded, by whichever steps or undos.
    connect(&undo, &QUndoStack::cleanChanged, this, &Form1::updateCaption);

    // The map's own file, as others change it too.
    connect(&m_openMap, &OpenMap::named, this, &Form1::mapRenamed);
    connect(&m_openMap, &OpenMap::told, this, &Form1::tellMeanwhile);
    // What was done is a line that goes by itself, once read: no OK to
    // click each time.
    m_doneGoes.setSingleShot(true);
    connect(&m_doneGoes, &QTimer::timeout, this, [this] {
        if (m_doneMessage)
            m_doneMessage->close();
    });
    connect(&m_openMap, &OpenMap::conflicted, this, &Form1::mergedWithDisk);

    // The tools from the menu act at the view's cursor, as its keys do.
    auto cursorPoint = [this] {
        return QPointF(m_state.CursorCol * TILE_PX + TILE_PX / 2, m_state.CursorRow * TILE_PX + TILE_PX / 2);
    };
    connect(m_pickAction, &QAction::triggered, this, [this, cursorPoint] {
        picB_RightDown(cursorPoint().x(), cursorPoint().y());
        picB_RightUp(cursorPoint().x(), cursorPoint().y(), {});
    });
    auto rectangleAtCursor = [this, cursorPoint](Qt::KeyboardModifiers modifiers) {
        if (!m_rightFrom)
            picB_RightDown(cursorPoint().x(), cursorPoint().y());
        else
            picB_RightUp(cursorPoint().x(), cursorPoint().y(), modifiers);
    };
    connect(m_stampAction, &QAction::triggered, this, [rectangleAtCursor] { rectangleAtCursor({}); });
    connect(m_cutAction, &QAction::triggered, this, [rectangleAtCursor] { rectangleAtCursor(Qt::ShiftModifier); });
    connect(m_penAction, &QAction::triggered, this, &Form1::backToPen);
    connect(m_fillAction, &QAction::triggered, this, &Form1::toggleFill);
    connect(m_restoreAction, &QAction::triggered, this, &Form1::restoreEarlierRun);
    connect(m_gameExportAction, &QAction::triggered, this, [this] { exportToGame(false); });
    connect(m_gameExportSetupAction, &QAction::triggered, this, [this] { exportToGame(true); });
    connect(m_exportOnSaveAction, &QAction::triggered, this, &Form1::exportOnSave);
    connect(m_replaceAction, &QAction::triggered, this, &Form1::showReplace);
    // How many earlier runs left their edits, said as the menu opens.
    connect(m_m1, &QMenu::aboutToShow, this, [this] {
        const int earlier = m_recovery ? m_recovery->earlierCount() : 0;
        m_restoreAction->setText(earlier > 0 ? QStringLiteral("前回の編集を戻す (%1)").arg(earlier)
                                             : QStringLiteral("前回の編集を戻す"));
        if (earlier > 0)
            m_recovery->told();
    });
    connect(m_copyAction, &QAction::triggered, this, &Form1::copyStamp);
    connect(m_pasteAction, &QAction::triggered, this, &Form1::pasteStamp);
    connect(m_findingsAction, &QAction::triggered, this, [this](bool shown) {
        showFindings(shown);
        PersonSettings().setValue(kFindingsOpen, shown);
    });
}

void Form1::picB_LeftDown()
{
    m_document.beginStroke(m_tool->stepName());
    m_tool->press(CursorCell(m_state));
}

void Form1::picB_LeftUp()
{
    m_tool->release();
    m_document.endStroke();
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
    m_scrX->setMaximum(scrollReach());
    m_scrY->setMaximum(scrollReach());
}

int Form1::scrollReach() const
{
    // A merge's conflict may lie anywhere: the view then reaches every cell.
    return m_merge ? MAP_SIDE - VIEW_CELLS : m_state.ScrollMax;
}

void Form1::sizePenFrame(int cells)
{
    m_shaB->setWidth(TILE_PX * cells);
    m_shaB->setHeight(TILE_PX * cells);
}

QString Form1::noteAtCursor() const
{
    QString note = m_rules.noteAt(CursorCell(m_state));
    if (m_merge) {
        const QString conflict = m_merge->noteAt(CursorCell(m_state), m_view.namedTiles);
        note = note.isEmpty() ? conflict : conflict.isEmpty() ? note : conflict + QStringLiteral("。") + note;
    }
    // A rectangle begun says where it began, until its other corner is
    // given: with R, nothing else shows it.
    if (m_rightFrom) {
        const QString begun = QStringLiteral("範囲の始め X %1, Y %2").arg(m_rightFrom->column).arg(m_rightFrom->row);
        note = note.isEmpty() ? begun : begun + QStringLiteral("。") + note;
    }
    return note;
}

void Form1::redrawView()
{
    RedrawMapView(m_state, m_view, noteAtCursor());
    // What the tool, the rules and the merge show go over the cells.
    m_tool->drawPreview(m_view.picB->image(), m_state);
    if (!m_rules.findings().empty()) {
        QPainter painter(&m_view.picB->image());
        for (const RuleFinding& f : m_rules.findings())
            MarkFinding(painter, f.x - m_state.ScrollX, f.y - m_state.ScrollY, f.rule);
    }
    if (m_merge)
        m_merge->drawMarks(m_view.picB->image(), m_state.ScrollX, m_state.ScrollY);
    if (replacing()) {
        QPainter painter(&m_view.picB->image());
        const std::int16_t find = m_replaceWindow->find();
        for (int row = 0; row < VIEW_CELLS; ++row)
            for (int column = 0; column < VIEW_CELLS; ++column)
                if (m_state.MapCells[m_state.ScrollY + row][m_state.ScrollX + column] == find)
                    MarkFound(painter, column, row);
    }
}

bool Form1::replacing() const
{
    return m_replaceWindow && m_replaceWindow->isVisible();
}

void Form1::showReplace()
{
    if (!m_replaceWindow) {
        m_replaceWindow = new ReplaceWindow(
            m_state.MapCells, tilePicture(), tileNamer(),
            [this] { return CellRect{m_state.ScrollY, m_state.ScrollX, VIEW_CELLS, VIEW_CELLS}; }, this);
        m_replaceWindow->addActions({m_undoAction, m_redoAction});
        connect(m_replaceWindow, &ReplaceWindow::replaceRequested, this, &Form1::replaceTiles);
        connect(m_replaceWindow, &ReplaceWindow::changed, this, &Form1::redrawView);
        // The count follows the map and, for the view's cells, the scroll.
        connect(&m_document, &MapDocument::cellsChanged, m_replaceWindow, &ReplaceWindow::refresh);
        connect(m_scrX, &QScrollBar::valueChanged, m_replaceWindow, &ReplaceWindow::refresh);
        connect(m_scrY, &QScrollBar::valueChanged, m_replaceWindow, &ReplaceWindow::refresh);
        m_replaceWindow->placeBeside(*this);
    }
    m_replaceWindow->setFind(m_state.SelectedTile);
    m_replaceWindow->refresh();
    m_replaceWindow->show();
    m_replaceWindow->raise();
    m_replaceWindow->activateWindow();
    redrawView();
}

void Form1::replaceTiles(std::int16_t from, std::int16_t to, CellRect area)
{
    const std::vector<CellWrite> writes = ReplaceWrites(m_state.MapCells, {{from, to}}, area);
    if (writes.empty())
        return;
    const QString names = QStringLiteral("%1 → %2").arg(tileNamer()(from), tileNamer()(to));
    m_document.push(QStringLiteral("置き換え: %1").arg(names), writes);
    m_spoken->say(QStringLiteral("%1 個を置き換えました: %2").arg(writes.size()).arg(names));
}

void Form1::startMerge(const MergeResult& result, const FilePath& mergedPath)
{
    m_merge.emplace(m_document, result, mergedPath);
    showMerge();
}

void Form1::mergedWithDisk(const MergeResult& result, const MapGrid& onDisk)
{
    if (m_merge) {
        m_merge->addConflicts(result, onDisk);
    } else {
        m_merge.emplace(m_document, result);
        showMerge();
    }
    if (!m_conflictsWindow->isVisible()) {
        m_conflictsWindow->placeBeside(*this);
        m_conflictsWindow->show();
    }
    if (const std::optional<MapCell> first = m_merge->nextConflict({-1, -1}))
        goToCell(*first);
}

void Form1::showMerge()
{
    m_m1->addSeparator();
    const struct {
        const char* name;
        const char* text;
        QKeySequence keys;
        std::function<void()> work;
    } items[] = {
        {"takeOurs", "自分の側を取る", QKeySequence(Qt::Key_O), [this] { takeSide(MergeMode::Side::Ours, false); }},
        {"takeTheirs", "相手の側を取る", QKeySequence(Qt::Key_T), [this] { takeSide(MergeMode::Side::Theirs, false); }},
        {"allOurs", "すべて自分の側を取る", QKeySequence(Qt::SHIFT | Qt::Key_O),
         [this] { takeSide(MergeMode::Side::Ours, true); }},
        {"allTheirs", "すべて相手の側を取る", QKeySequence(Qt::SHIFT | Qt::Key_T),
         [this] { takeSide(MergeMode::Side::Theirs, true); }},
        {"nextConflict", "次の衝突へ", QKeySequence(Qt::Key_N), [this] { nextConflict(); }},
    };
    QList<QAction*> actions{m_undoAction, m_redoAction, m_saveHereAction};
    for (const auto& item : items) {
        QAction* action = m_m1->addAction(QString::fromUtf8(item.text));
        action->setObjectName(QLatin1String(item.name));
        action->setShortcut(item.keys);
        connect(action, &QAction::triggered, this, item.work);
        actions << action;
    }
    // Git is told of a merge's findings; a merge with the file leaves them
    // to the findings window.
    if (m_merge->kind() == MergeMode::Kind::Git) {
        QAction* keep = m_m1->addAction(QStringLiteral("指摘を残して解決"));
        keep->setObjectName(QStringLiteral("keepFindings"));
        keep->setCheckable(true);
        keep->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
        keep->setToolTip(QStringLiteral("マージで増えたルールの指摘を残したまま、衝突がなければ解決として git に伝えます "
                                        "(Ctrl+Shift+K)"));
        connect(keep, &QAction::toggled, this, [this](bool kept) { m_merge->keepFindings(kept); });
        actions << keep;
    }

    m_conflictsWindow = new ConflictsWindow(*m_merge, tilePicture(), tileNamer(), this);
    m_conflictsWindow->addActions(actions);
    connect(m_conflictsWindow, &ConflictsWindow::goTo, this, [this](MapCell cell) {
        goToCell(cell);
        activateWindow();
        m_view.picB->setFocus(Qt::OtherFocusReason);
    });
    connect(m_conflictsWindow, &ConflictsWindow::chosen, this, &Form1::goToCell);
    connect(&*m_merge, &MergeMode::changed, this, [this] {
        updateCaption();
        redrawView();
    });
    // The scroll bars reach every cell; the map's file keeps its own range.
    previewTileZeroAndSetScrollMax();
    updateCaption();
    redrawView();
}

std::function<QImage(std::int16_t)> Form1::tilePicture() const
{
    return [this](std::int16_t tile) {
        const QPoint block = TileBlock(tile);
        return m_view.picA->image().copy(block.x(), block.y(), TILE_PX, TILE_PX);
    };
}

std::function<QString(std::int16_t)> Form1::tileNamer() const
{
    return [this](std::int16_t tile) { return QString::fromStdString(TileName(tile, m_view.namedTiles)); };
}

void Form1::updateCaption()
{
    // "Zelkara" until the map has a file; then its name, with Qt's mark of
    // unsaved edits, and the program's name after it, where Qt would add it
    // once more if the caption did not end with it; in git's merge, the
    // conflicts left, or that it is resolved.
    const QString program = QStringLiteral(" — Zelkara");
    QString caption = QStringLiteral("Zelkara");
    if (m_merge && m_merge->kind() == MergeMode::Kind::Git) {
        const QString name = QFile::decodeName(m_merge->mergedPath().fileName());
        const QString left = m_merge->openCount() > 0 ? QStringLiteral("衝突 %1").arg(m_merge->openCount())
                             : m_merge->resolved()    ? QStringLiteral("解決済み")
                                                      : QStringLiteral("指摘 %1").arg(m_merge->findings().size());
        caption = QStringLiteral("%1 (%2)[*]").arg(name, left) + program;
    } else if (m_openMap.hasFile()) {
        caption = QStringLiteral("%1[*]").arg(QFile::decodeName(m_openMap.path().fileName())) + program;
    }
    const QString before = windowTitle();
    const bool wasModified = isWindowModified();
    if (caption != before)
        setWindowTitle(caption);
    // Qt's mark needs its place in the caption; a map with no file has none.
    setWindowModified(caption.contains(QLatin1String("[*]")) && !m_document.undoStack().isClean());
    // A reader keeps the window's name, which carries both, until told it
    // changed.
    if (caption != before || isWindowModified() != wasModified) {
        QAccessibleEvent named(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
    }
}

void Form1::showFindings(bool shown)
{
    if (shown && !m_findingsWindow) {
        m_findingsWindow = new FindingsWindow(m_rules, tilePicture(), tileNamer(), this);
        // Undo and redo reach the editor from there too; the mends are in
        // the editor's menu as well.
        m_findingsWindow->addActions({m_undoAction, m_redoAction});
        m_m1->addActions({m_findingsWindow->mendAction(), m_findingsWindow->mendAllAction()});
        connect(m_findingsWindow, &FindingsWindow::mended, this, &Form1::sayDone);
        connect(m_findingsWindow, &FindingsWindow::goTo, this, [this](MapCell cell) {
            goToCell(cell);
            activateWindow();
            m_view.picB->setFocus(Qt::OtherFocusReason);
        });
        connect(m_findingsWindow, &FindingsWindow::closedByHand, this, [this] {
            showFindings(false);
            PersonSettings().setValue(kFindingsOpen, false);
        });
        m_findingsWindow->placeBeside(*this);
    }
    m_rules.setActive(shown);
    m_findingsAction->setChecked(shown);
    if (m_findingsWindow) {
        m_findingsWindow->setVisible(shown);
        m_findingsWindow->mendAction()->setVisible(shown);
        m_findingsWindow->mendAllAction()->setVisible(shown);
    }
    redrawView();
}

void Form1::restoreToolWindows()
{
    // Settings that cannot be read: the defaults, said once.
    if (const QString trouble = PersonSettingsTrouble(); !trouble.isEmpty())
        tellMeanwhile(QStringLiteral("設定のファイルが使えません (%1)。既定の設定で始めます。設定は覚えられません。").arg(trouble));
    if (PersonSettings().value(kFindingsOpen, false).toBool())
        showFindings(true);
    if (m_conflictsWindow) {
        m_conflictsWindow->placeBeside(*this);
        // Below the findings window where that one stands beside too.
        if (m_findingsWindow && m_findingsWindow->isVisible())
            m_conflictsWindow->move(m_conflictsWindow->x(), m_findingsWindow->frameGeometry().bottom() + 8);
        m_conflictsWindow->show();
    }
}

int Form1::mergeStatus() const
{
    return m_merge && m_merge->kind() == MergeMode::Kind::Git ? m_merge->status() : 1;
}

void Form1::sayDone(const QString& line)
{
    // The map with the keys has said it already where its own name changed.
    if (m_view.picB->hasFocus() && m_view.picB->saidJustNow())
        return;
    QString said = line;
    if (m_merge)
        said += QStringLiteral("。衝突 残り %1 件").arg(m_merge->openCount());
    m_spoken->say(said);
}

void Form1::takeSide(MergeMode::Side side, bool all)
{
    // The cell under the cursor, or with a stamp held, the stamp's rectangle
    // there.
    const MapCell cursor = CursorCell(m_state);
    const QSize area = m_tool->stamp() ? m_tool->frame() : QSize(1, 1);
    std::optional<CellRect> rect;
    if (!all)
        rect = CellRect{cursor.row, cursor.column, area.height(), area.width()};
    const QString sideName = side == MergeMode::Side::Theirs ? QStringLiteral("相手の側") : QStringLiteral("自分の側");
    const int taken = m_merge->takeSide(side, rect);
    if (taken == 0)
        sayDone(all ? QStringLiteral("衝突はありません") : QStringLiteral("ここに衝突はありません"));
    else if (!all && area == QSize(1, 1))
        sayDone(QStringLiteral("X %1, Y %2: %3に決めました").arg(cursor.column).arg(cursor.row).arg(sideName));
    else
        sayDone(QStringLiteral("%1 件を%2に決めました").arg(taken).arg(sideName));
}

void Form1::nextConflict()
{
    if (const std::optional<MapCell> next = m_merge->nextConflict(CursorCell(m_state))) {
        goToCell(*next);
        // The list shows the row of the cell the map went to.
        m_conflictsWindow->showCell(*next);
        // The map says its cell when it has the focus; elsewhere in the
        // window, the cell is said once all the same.
        if (!m_view.picB->hasFocus())
            m_spoken->say(SpokenCursorCell(m_state, m_view.namedTiles, noteAtCursor()));
    } else {
        m_spoken->say(QStringLiteral("衝突はありません"));
    }
}

void Form1::goToCell(MapCell cell)
{
    // The view is drawn, and the map's name told, once: not at each scroll
    // bar as well.
    {
        const QSignalBlocker quietX(m_scrX), quietY(m_scrY);
        m_scrX->setValue(std::clamp(cell.column - VIEW_CELLS / 2, 0, m_scrX->maximum()));
        m_scrY->setValue(std::clamp(cell.row - VIEW_CELLS / 2, 0, m_scrY->maximum()));
    }
    m_state.ScrollX = static_cast<std::int16_t>(m_scrX->value());
    m_state.ScrollY = static_cast<std::int16_t>(m_scrY->value());
    m_state.CursorCol = std::int16_t(cell.column - m_state.ScrollX);
    m_state.CursorRow = std::int16_t(cell.row - m_state.ScrollY);
    m_shaB->Move(m_state.CursorCol * TILE_PX, m_state.CursorRow * TILE_PX);
    m_view.picB->setKeyCell(QPoint(m_state.CursorCol, m_state.CursorRow));
    redrawView();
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
    if (replacing())
        m_replaceWindow->setFind(m_state.SelectedTile);
    if (m_tool->stamp())
        backToPen();
}

void Form1::picB_MouseMove(int button, double x, double y)
{
    m_state.CursorCol = PixelToCell(x);
    m_state.CursorRow = PixelToCell(y);
    if (m_rightFrom) {
        // The rectangle the right button is drawing, from its corner to here.
        const MapCell to = mapCellAt(x, y);
        const CellRect rect = RectBetween(m_rightFrom->row, m_rightFrom->column, to.row, to.column);
        m_shaB->Move((rect.column - m_state.ScrollX) * TILE_PX, (rect.row - m_state.ScrollY) * TILE_PX);
        m_shaB->setWidth(rect.width * TILE_PX);
        m_shaB->setHeight(rect.height * TILE_PX);
    } else {
        m_shaB->Move(m_state.CursorCol * TILE_PX, m_state.CursorRow * TILE_PX);
    }
    // The left button alone paints; a changed cell redraws the view through
    // the document, and the labels with it.
    if (!m_tool->move(CursorCell(m_state), button == 1))
        redrawView();
}

void Form1::picB_Click()
{
    if (!m_tool->click(CursorCell(m_state)))
        redrawView();
}

MapCell Form1::mapCellAt(double x, double y) const
{
    const int column = std::clamp<int>(PixelToCell(x), 0, VIEW_CELLS - 1);
    const int row = std::clamp<int>(PixelToCell(y), 0, VIEW_CELLS - 1);
    return {m_state.ScrollY + row, m_state.ScrollX + column};
}

void Form1::picB_RightDown(double x, double y)
{
    if (m_document.strokeOpen())
        return;
    m_rightFrom = mapCellAt(x, y);
    redrawView();
}

void Form1::picB_RightUp(double x, double y, Qt::KeyboardModifiers modifiers)
{
    if (!m_rightFrom)
        return;
    const MapCell from = *m_rightFrom, to = mapCellAt(x, y);
    m_rightFrom.reset();
    // Either way the rectangle's note goes: the stamp taken shows itself.
    if (from == to && !(modifiers & Qt::ShiftModifier)) {
        pickTile(to);
        redrawView();
    } else {
        takeStamp(RectBetween(from.row, from.column, to.row, to.column), modifiers & Qt::ShiftModifier);
    }
}

void Form1::pickTile(MapCell cell)
{
    // As a palette click: the tile chosen, previewed, framed on the palette
    // where the sheet has it; a value from a file that no tile has is chosen
    // as it is.
    const std::int16_t tile = m_state.MapCells[cell.row][cell.column];
    m_state.SelectedTile = tile;
    if (replacing())
        m_replaceWindow->setFind(tile);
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
        m_document.push(QStringLiteral("切り取り"), ClearWrites(rect));
    holdStamp(std::move(stamp));
}

void Form1::holdStamp(Stamp stamp)
{
    if (stamp.empty())
        return;
    // The tool is set anew before the stamp it held goes.
    setTool(&m_pen);
    m_stamp.emplace(m_document, std::move(stamp), m_view.picA->image());
    setTool(&*m_stamp);
}

void Form1::backToPen()
{
    setTool(&m_pen);
    m_stamp.reset();
}

void Form1::toggleFill()
{
    if (m_tool == &m_flood) {
        backToPen();
        return;
    }
    setTool(&m_flood);
    m_stamp.reset();
}

void Form1::setTool(MapTool* tool)
{
    const bool previewed = m_tool && m_tool->stamp();
    m_tool = tool;
    // The cursor frame covers what the tool covers.
    const QSize frame = tool->frame();
    m_shaB->Move(m_state.CursorCol * TILE_PX, m_state.CursorRow * TILE_PX);
    m_shaB->setWidth(frame.width() * TILE_PX);
    m_shaB->setHeight(frame.height() * TILE_PX);
    m_view.picB->setAccessibleDescription(tool->description());
    m_view.picB->setCursor(tool->pointer());
    m_fillAction->setChecked(tool == &m_flood);
    // A stamp shows at the cursor at once, and goes with it.
    if (previewed || tool->stamp())
        redrawView();
}

void Form1::copyStamp()
{
    if (!m_tool->stamp()) {
        tellDone(QStringLiteral("コピーするスタンプがありません。右ボタンでドラッグするか、R を 2 回押して範囲を取ってから、"
                                "Ctrl+C を押してください。"));
        return;
    }
    if (const Result copied = MapClipboard::copy(*m_tool->stamp()); !copied)
        showFailure(QStringLiteral("コピーできませんでした。"), copied.message());
}

void Form1::pasteStamp()
{
    Stamp stamp;
    if (const Result read = MapClipboard::paste(stamp); !read) {
        showFailure(QStringLiteral("貼り付けられませんでした。"), read.message());
        return;
    }
    holdStamp(std::move(stamp));
}

void Form1::nameTilesByNumber()
{
    m_view.namedTiles = false;
}

void Form1::keepRecoveries(const QString& folder)
{
    m_recovery = std::make_unique<Recovery>(m_document, folder);
    // Edits that cannot be kept are said at once, not found lost after a
    // crash; said again once they can.
    connect(m_recovery.get(), &Recovery::keepingFailed, this, [this](const QString& reason) {
        tellRecovery(QMessageBox::Warning,
                     QStringLiteral("編集の控えを書けません。このまま終わると、保存していない編集は失われます。"),
                     QStringLiteral("%1\n控えの場所: %2").arg(reason, QFileInfo(m_recovery->filePath()).absolutePath()));
    });
    connect(m_recovery.get(), &Recovery::keepingWorksAgain, this, [this] {
        tellRecovery(QMessageBox::Information, QStringLiteral("編集の控えをまた書けるようになりました。"), QString());
    });
    // A run's recovery is of its map: the merged file in a merge.
    if (m_merge && m_merge->kind() == MergeMode::Kind::Git)
        m_recovery->nameMap(m_merge->mergedPath().text(), true);
    else if (m_openMap.hasFile())
        m_recovery->nameMap(m_openMap.path().text(), false);
    m_openMap.keepEditsIn(m_recovery.get());
}

void Form1::tellRecovery(QMessageBox::Icon icon, const QString& text, const QString& reason)
{
    ShowAside(m_recoveryMessage, this, QStringLiteral("recoveryMessage"), icon, text, reason, true);
}

void Form1::exportToGame(bool ask)
{
    // Where a map goes is remembered by its file.
    if (!m_openMap.hasFile()) {
        showFailure(QStringLiteral("ゲームへ書き出せません。"),
                    QStringLiteral("先にマップをセーブしてください。書き出す場所は、マップのファイルごとに覚えます。"));
        return;
    }
    // One export at a time: another Ctrl+E while this one waits does nothing.
    if (m_exporting)
        return;
    const QScopedValueRollback exporting(m_exporting, true);
    const QString map = m_openMap.path().text();
    std::optional<GameExportSetting> setting = gameExportSetting(ask);
    if (!setting)
        return;
    // A map that breaks the game's rules goes in only when the person says
    // so, once for this map.
    const MapGrid cells = m_state.MapCells;
    if (!setting->keepFindings) {
        const std::vector<RuleFinding> findings = CheckPlacementRules(cells, DefaultFloorTiles(), RuleLanguage::Japanese);
        if (!findings.empty()) {
            if (Ask(this, QStringLiteral("exportFindings"), QStringLiteral("Zelkara"),
                    QStringLiteral("このマップにはルールの指摘が %1 件あります。このままゲームへ書き出しますか?")
                        .arg(findings.size()),
                    QString::fromStdString(findings.front().message)
                        + (findings.size() > 1 ? QStringLiteral(" ほか") : QString()),
                    QStringLiteral("書き出さない"), QStringLiteral("指摘を残して書き出す"))
                != Answer::Other)
                return;
            setting->keepFindings = true;
            remember(map, *setting);
        }
    }
    std::pair<int, int> lines;
    bool stopped = false;
    const Result written = WriteMapIntoGame(cells, m_openMap.path(), *setting, lines, [&] { return waitForGameFile(*setting, stopped); });
    if (m_waitMessage) {
        m_waitMessage->deleteLater();
        m_waitMessage.clear();
    }
    // What could not be remembered is said with the outcome, once a run.
    const QString note = std::exchange(m_settingsNote, QString());
    if (stopped) {
        tellDone(QStringLiteral("ゲームへの書き出しをやめました。%1 は元のままです。").arg(setting->gameFile) + note);
        return;
    }
    if (!written) {
        showFailure(QStringLiteral("ゲームへ書き出せませんでした。"), written.message() + note);
        return;
    }
    tellDone(QStringLiteral("%1 を %2 の %3–%4 行に書き出しました。")
                 .arg(setting->block, setting->gameFile)
                 .arg(lines.first)
                 .arg(lines.second)
             + note);
    if (const Result started = StartAfterExport(*setting); !started)
        showFailure(QStringLiteral("書き出したあとのコマンドを始められませんでした。"), started.message());
}

std::optional<GameExportSetting> Form1::gameExportSetting(bool ask)
{
    const QString map = m_openMap.path().text();
    std::optional<GameExportSetting> setting = RememberedGameExport(map);
    if (setting && !ask)
        return setting;
    GameExportDialog dialog(setting.value_or(GameExportSetting{QString(), DefaultBlockOf(map), QString()}), this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // What the dialog does not ask stays as it was.
    const GameExportSetting before = setting.value_or(GameExportSetting{});
    setting = dialog.setting();
    // A game file typed as a relative name is beside the map, wherever the
    // editor was started.
    setting->gameFile = GameFileFor(map, setting->gameFile);
    setting->keepFindings = before.keepFindings;
    setting->onSave = before.onSave;
    remember(map, *setting);
    return setting;
}

void Form1::exportOnSave(bool on)
{
    std::optional<GameExportSetting> setting;
    if (m_openMap.hasFile())
        setting = gameExportSetting(false);
    else
        showFailure(QStringLiteral("セーブ時の書き出しを設定できません。"),
                    QStringLiteral("先にマップをセーブしてください。書き出す場所は、マップのファイルごとに覚えます。"));
    if (setting) {
        setting->onSave = on;
        remember(m_openMap.path().text(), *setting);
    }
    m_exportOnSaveAction->setChecked(setting && on);
}

bool Form1::waitForGameFile(const GameExportSetting& setting, bool& stopped)
{
    // Another program holds the game's file: the window goes on drawing,
    // says that it waits once the wait is long enough to see, and Escape
    // (or やめる) ends it. The message is modal to this window, so that no
    // edit or second export starts meanwhile.
    if (!m_waitMessage) {
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Zelkara"),
                                    QStringLiteral("ほかのプログラムが %1 を書き終えるのを待っています。").arg(setting.gameFile),
                                    QMessageBox::Cancel, this);
        box->setObjectName(QStringLiteral("waitingForGame"));
        box->button(QMessageBox::Cancel)->setText(QStringLiteral("やめる"));
        box->setInformativeText(QStringLiteral("Esc でやめます。10 秒待っても終わらなければ、書き出しません。"));
        box->setWindowModality(Qt::WindowModal);
        connect(box, &QMessageBox::finished, this, [this] { m_waitStopped = true; });
        m_waitStopped = false;
        m_waitMessage = box;
        QTimer::singleShot(kShowWaitAfterMs, box, [box] { box->open(); });
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    stopped = m_waitStopped;
    return stopped;
}

void Form1::remember(const QString& map, const GameExportSetting& setting)
{
    // Said once a run, with the export's outcome: the export itself goes
    // on, but will ask again.
    const QString failed = RememberGameExport(map, setting);
    if (!failed.isEmpty() && !std::exchange(m_settingsFailTold, true))
        m_settingsNote = QStringLiteral("\nゲームへ書き出す設定を覚えられません (%1)。次に書き出すときも聞きます。").arg(failed);
}

void Form1::tellDone(const QString& text)
{
    // Shown, not given the keys: Ctrl+E again, or painting, goes on.
    ShowAside(m_doneMessage, this, QStringLiteral("done"), QMessageBox::Information, text, QString(), false);
    m_doneGoes.start(m_doneShownMs);
    activateWindow();  // where the platform gave it the keys all the same
}

void Form1::tellMeanwhile(const QString& text)
{
    // What happened while the person may be elsewhere (another program, a
    // tool window): the keys stay wherever they are.
    const bool hadKeys = isActiveWindow();
    ShowAside(m_doneMessage, this, QStringLiteral("done"), QMessageBox::Information, text, QString(), false);
    m_doneGoes.start(m_doneShownMs);
    // Beside the window where the screen has room, not over the map the
    // change just came into.
    m_doneMessage->adjustSize();
    PlaceBeside(*m_doneMessage, *this);
    if (hadKeys)
        activateWindow();
}

bool Form1::mayOpenInPlaceOfEdits(const QString& map)
{
    const QString open = m_openMap.path().isEmpty() ? QString() : QFileInfo(m_openMap.path().text()).absoluteFilePath();
    const QString other = map.isEmpty() ? QString() : QFileInfo(map).absoluteFilePath();
    if (m_document.undoStack().isClean() || open == other)
        return true;
    const QString name = map.isEmpty() ? QStringLiteral("名前のないマップ") : QFileInfo(map).fileName();
    return Ask(this, QStringLiteral("restoreOverEdits"), QStringLiteral("Zelkara"),
               QStringLiteral("このマップには保存していない編集があります。%1 の前回の編集を開きますか?").arg(name),
               QStringLiteral("今の編集は置き換わります。元に戻す (Ctrl+Z) で取り戻せます。"),
               QStringLiteral("開かない"), QStringLiteral("開く"))
        == Answer::Other;
}

void Form1::restoreEarlierRun()
{
    // One earlier run's edits come back at once; of several, the person
    // chooses.
    MapGrid cells{};
    std::vector<Recovery::Earlier> earlier;
    if (m_recovery)
        earlier = m_recovery->earlier();
    QString chosen, map;  // the recovery, and the map its edits belong to
    if (earlier.size() == 1) {
        chosen = earlier.front().path;
        map = earlier.front().map;
    } else if (earlier.size() > 1) {
        RecoveryChooser chooser(earlier, m_recovery->earlierCount(), tilePicture(), this);
        if (chooser.exec() != QDialog::Accepted)
            return;
        chosen = chooser.chosen();
        for (const Recovery::Earlier& one : earlier)
            if (one.path == chosen)
                map = one.map;
    }
    // Another map's edits open in place of this one's unsaved edits only
    // once the person says so; the recovery stays where they do not.
    if (!chosen.isEmpty() && !mayOpenInPlaceOfEdits(map))
        return;
    const bool taken = !chosen.isEmpty() && m_recovery->take(chosen, cells);
    if (!taken) {
        QMessageBox box(QMessageBox::Information, windowTitle(), QStringLiteral("戻せる前回の編集はありません。"),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("noRecovery"));
        box.exec();
        return;
    }
    // A merge's edits belong to the file git named; in a merge still open
    // they stay in it.
    if (m_merge && m_merge->kind() == MergeMode::Kind::Git)
        m_document.replaceMap(QStringLiteral("前回の編集を戻す"), cells);
    else
        m_openMap.restored(map, cells);
    m_spoken->say(map.isEmpty() ? QStringLiteral("前回の編集を戻しました")
                                : QStringLiteral("前回の編集を戻しました: %1").arg(QFileInfo(map).fileName()));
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
    if (m_tool != &m_pen)
        backToPen();
}

void Form1::Command1_Click()
{
    m_text1->setPlainText(QString::fromStdString(ExportMapText(m_state.MapCells)));
}

void Form1::Command2_Click()
{
    m_document.push(QStringLiteral("画面を塗る"), FillWrites(m_state));
    AfterFillScreen(m_state);
    redrawView();
    previewTileZeroAndSetScrollMax();
    // The fill leaves a 1 x 1 pen; the buttons and the frame show it too.
    m_option1[0]->setChecked(true);
    sizePenFrame(1);
    if (m_tool != &m_pen)
        backToPen();
}

void Form1::com3_Click()
{
    // Ends the program at once: no question, nothing saved. As git's merge
    // tool, a merge git would be told is unresolved asks first.
    if (!mayEndMerge())
        return;
    m_endAsked = true;
    hide();
    QCoreApplication::exit(0);
}

bool Form1::mayEndMerge()
{
    if (!m_merge || m_merge->kind() != MergeMode::Kind::Git || m_merge->status() == 0 || m_endAsked)
        return true;
    return Ask(this, QStringLiteral("endUnresolved"), QStringLiteral("Zelkara"),
               QStringLiteral("git にはマージが未解決と伝わり、git はファイルを元に戻します。"),
               m_merge->resolved() ? QStringLiteral("解決していますが、まだセーブしていません。")
                                   : QStringLiteral("%1 のまま終えますか?").arg(m_merge->verdict()),
               QStringLiteral("編集を続ける"), QStringLiteral("未解決のまま終える"))
        != Answer::Safe;
}

void Form1::closeEvent(QCloseEvent* event)
{
    if (!mayEndMerge()) {
        event->ignore();
        return;
    }
    m_endAsked = true;
    QMainWindow::closeEvent(event);
}

void Form1::SaveMap()
{
    // As git's merge tool: the merged map goes where git said, no dialog.
    if (m_merge && m_merge->kind() == MergeMode::Kind::Git) {
        if (const WriteOutcome saved = m_merge->save(); !saved) {
            showFailure(QStringLiteral("マップを保存できませんでした。"), saved.reason());
            return;
        }
        m_document.undoStack().setClean();
        // A saved merge is never offered back to a later run.
        if (m_recovery)
            m_recovery->notNeeded();
        m_conflictsWindow->saved(m_merge->verdict());
        m_conflictsWindow->show();
        updateCaption();
        return;
    }
    if (!m_common.ShowSave())
        return;
    saveTo(FilePath::fromText(m_common.FileName));
}

void Form1::saveHere()
{
    if (!m_openMap.hasFile() || (m_merge && m_merge->kind() == MergeMode::Kind::Git)) {
        SaveMap();
        return;
    }
    saveTo(m_openMap.path());
}

void Form1::saveTo(const FilePath& path)
{
    // Conflicts with the file left open would be decided by the save, in
    // the map's favour: only when the person says so.
    if (m_merge && m_merge->kind() == MergeMode::Kind::OnDisk && m_merge->openCount() > 0) {
        if (Ask(this, QStringLiteral("saveWithConflicts"), QStringLiteral("衝突が残っています — Zelkara"),
                QStringLiteral("ほかのプログラムの変更との衝突が %1 件残っています。").arg(m_merge->openCount()),
                QStringLiteral("このまま保存すると、そのマスは自分の側のタイルになります。"
                               "O (自分) か T (相手) で決めてから保存することもできます。"),
                QStringLiteral("保存しない"), QStringLiteral("自分の側で保存する"))
            != Answer::Other)
            return;
        m_merge->takeSide(MergeMode::Side::Ours, std::nullopt);
    }
    FileSet kept;
    if (!m_sheetFile.isEmpty())
        kept.add(m_sheetFile);
    QString failure;
    switch (m_openMap.save(path, &kept, failure)) {
    case OpenMap::Saved::Written:
        // And into the game, where this map's saves go there too.
        if (const std::optional<GameExportSetting> setting = RememberedGameExport(path.text()); setting && setting->onSave)
            exportToGame(false);
        break;
    case OpenMap::Saved::MergedFirst:
        // The conflicts window shows what to decide; the line says why
        // nothing was written.
        tellDone(QStringLiteral("保存しませんでした。ほかのプログラムが %1 を変えていたので、先にマージしました。"
                                "衝突を決めてから、もう一度保存してください。")
                     .arg(QFile::decodeName(path.fileName())));
        break;
    case OpenMap::Saved::Failed:
        showFailure(QStringLiteral("マップを保存できませんでした。"), failure);
        break;
    }
}

void Form1::mapRenamed()
{
    // The dialogs start on the map's file, as after a save or a load.
    if (m_openMap.hasFile()) {
        m_common.FileName = m_openMap.path().text();
        m_state.MapPath = m_common.FileName.toStdString();
    }
    // Whether its saves export it is the map's own.
    const std::optional<GameExportSetting> setting
        = m_openMap.hasFile() ? RememberedGameExport(m_openMap.path().text()) : std::nullopt;
    m_exportOnSaveAction->setChecked(setting && setting->onSave);
    updateCaption();
}

void Form1::LoadMap()
{
    if (!m_common.ShowOpen())
        return;
    if (const Result read = loadMapFrom(FilePath::fromText(m_common.FileName)); !read)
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
    if (m_findingsWindow)
        m_findingsWindow->sheetChanged();
    if (m_replaceWindow)
        m_replaceWindow->sheetChanged();
    if (m_conflictsWindow)
        m_conflictsWindow->sheetChanged();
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

void Form1::LoadMapAtStart(const FilePath& path)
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
    const Result read = loadMapFrom(FilePath::fromText(*file));
    if (!read)
        QTimer::singleShot(0, this, [this, read] { showFailure(kLoadFailed, read.message()); });
}

Result Form1::loadMapFrom(const FilePath& path)
{
    m_state.MapPath = path.text().toStdString();
    return m_openMap.load(path);
}

void Form1::showFailure(const QString& what, const QString& reason)
{
    QMessageBox box(QMessageBox::Warning, windowTitle(), what, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("failure"));
    box.setInformativeText(reason);
    box.exec();
}
