// The editor's window and the routing of every user event.
#include "form1.h"

#include "exporttextbox.h"
#include "fonts.h"
#include "picturebox.h"

#include "files/map_file.h"
#include "files/text_export.h"
#include "gui/tilesheet.h"
#include "model/cell_changes.h"
#include "model/editing.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <optional>
#include <QRadioButton>
#include <QKeyEvent>
#include <QScrollBar>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QTimer>
#include <QUndoCommand>

namespace {

const char* const kUsage =
    "※座標(1,1)のマップチップが、宝や人の下の形となりますので、床以外は配置しないでください。"
    "敵は5体までにしてください。敵や自キャラの指定は、それぞれ一番左上の形を貼り付けてください。"
    "それ以外はダメです。マップデータは、テキストに出力した後、その内容をコピーして、"
    "マップデータに貼り付けることで追加できます。独自のファイルにセーブ、ロードをすることができます。";

template <typename W>
W* Place(W* widget, const char* name, int left, int top, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

// A scroll bar whose arrow keys go the way the arrows point: Right and Down
// increase the value, Left and Up decrease it. Qt's scroll bar inverts its
// controls so that the wheel scrolls the usual way, which turns the
// horizontal keys around; the wheel keeps its direction here.
class ScrollBarWithArrowKeys : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (orientation() == Qt::Horizontal && event->modifiers() == Qt::NoModifier
            && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
            triggerAction(event->key() == Qt::Key_Right ? SliderSingleStepAdd : SliderSingleStepSub);
            event->accept();
            return;
        }
        QScrollBar::keyPressEvent(event);
    }
};

const QString kLoadFailed = QStringLiteral("マップを読み込めませんでした。");

// One undo step: the cells an edit changed, named for the menu. It is
// pushed after the edit; its first redo puts the same values back.
class CellsStep : public QUndoCommand {
public:
    CellsStep(const QString& text, std::vector<CellChange> changes, MapGrid& cells, std::function<void()> redraw)
        : QUndoCommand(text), m_changes(std::move(changes)), m_cells(cells), m_redraw(std::move(redraw))
    {
    }

    void undo() override
    {
        RestoreBefore(m_cells, m_changes);
        m_redraw();
    }

    void redo() override
    {
        RestoreAfter(m_cells, m_changes);
        m_redraw();
    }

private:
    std::vector<CellChange> m_changes;
    MapGrid& m_cells;
    std::function<void()> m_redraw;
};

QScrollBar* ScrollBar(Qt::Orientation orientation, QWidget* parent)
{
    auto* bar = new ScrollBarWithArrowKeys(orientation, parent);
    bar->setRange(0, 100);  // the start sequence sets the real maximum
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setValue(0);
    bar->setFocusPolicy(Qt::StrongFocus);  // the scroll bars hold places in the tab order
    return bar;
}

} // namespace

Form1::Form1(EditorState& state, const QImage& tileSheet, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_common(this)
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

void Form1::buildControls(const QImage& tileSheet)
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(CLIENT_WIDTH, CLIENT_HEIGHT);
    setCentralWidget(client);

    m_view.picB = Place(new PictureBox({480, 480}, client), "picB", 8, 8, 480, 480);
    m_shaB = m_view.picB->addShape(QRect(32, 32, 32, 32));
    m_scrX = Place(ScrollBar(Qt::Horizontal, client), "scrX", 8, 488, 481, 17);
    m_scrY = Place(ScrollBar(Qt::Vertical, client), "scrY", 488, 8, 17, 481);

    m_view.picA = Place(new PictureBox({PALETTE_WIDTH, PALETTE_HEIGHT}, tileSheet, client), "picA", 512, 8, 96, 416);
    // Out of sight right of the palette until the pointer first moves over it.
    m_shaA = m_view.picA->addShape(QRect(128, 24, 32, 32));
    m_view.picC = Place(new PictureBox({TILE_PX, TILE_PX}, client), "picC", 320, 520, 32, 32);

    m_text1 = Place(new ExportTextBox(QStringLiteral("Text1"), client), "Text1", 616, 8, 129, 417);
    m_text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_label2 = Place(new QLabel(QString::fromUtf8(kUsage), client), "Label2", 512, 432, 233, 129);
    m_label2->setWordWrap(true);
    m_label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    const QFont labelFont = LabelFont();
    const char* const axes[2] = {"X", "Y"};
    for (int k = 0; k < 2; ++k) {
        m_label1[k] = Place(new QLabel(QLatin1String(axes[k]), client), k == 0 ? "Label1_0" : "Label1_1",
                            88 + 72 * k, 512, 17, 25);
        m_label1[k]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_label1[k]->setFont(labelFont);
        m_view.lblP[k] = Place(new QLabel(QStringLiteral("0"), client), k == 0 ? "lblP_0" : "lblP_1", 112 + 72 * k,
                          512, 33, 25);
        m_view.lblP[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_view.lblP[k]->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_view.lblP[k]->setLineWidth(1);
        m_view.lblP[k]->setFont(labelFont);
        m_view.lblP[k]->setAutoFillBackground(true);
        QPalette pal = m_view.lblP[k]->palette();
        // The labels' background is the colour of title-bar text.
        pal.setColor(QPalette::Window, pal.color(QPalette::HighlightedText));
        m_view.lblP[k]->setPalette(pal);
    }

    m_comA = Place(new QPushButton(QStringLiteral("セーブ"), client), "comA", 8, 512, 57, 25);
    m_comB = Place(new QPushButton(QStringLiteral("ロード"), client), "comB", 8, 544, 57, 25);
    m_com3 = Place(new QPushButton(QStringLiteral("終了"), client), "com3", 8, 576, 57, 25);
    m_command1 = Place(new QPushButton(QStringLiteral("テキスト出力"), client), "Command1", 72, 544, 105, 25);

    m_frame1 = Place(new QGroupBox(QStringLiteral("ペンのサイズ"), client), "Frame1", 224, 512, 89, 89);
    const char* const sizes[4] = {"１×１", "２×２", "３×３", "４×４"};
    const char* const names[4] = {"Option1_0", "Option1_1", "Option1_2", "Option1_3"};
    for (int k = 0; k < 4; ++k)
        m_option1[k] = Place(new QRadioButton(QString::fromUtf8(sizes[k]), m_frame1), names[k], 8, 16 + 16 * k, 65, 17);
    m_option1[0]->setChecked(true);

    m_command2 = Place(new QPushButton(QStringLiteral("この形で画面全体を塗る(すべて消えます)"), client), "Command2",
                       360, 520, 129, 33);
    // The caption is longer than the button is wide: a label inside the
    // button wraps it onto two lines, as the layout shows it.
    auto* caption = new QLabel(m_command2->text(), m_command2);
    caption->setObjectName(QStringLiteral("Command2_caption"));
    caption->setWordWrap(true);
    caption->setAlignment(Qt::AlignCenter);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    caption->setGeometry(m_command2->rect().adjusted(3, 1, -3, -1));
    m_command2->setAccessibleName(m_command2->text());
    m_command2->setText(QString());

    nameControls();
}

void Form1::nameControls()
{
    // What assistive technology reads of the controls that show no caption.
    m_view.picA->setAccessibleRole(QAccessible::Canvas);
    m_view.picA->setAccessibleName(QStringLiteral("パレット"));
    m_view.picA->setAccessibleDescription(
        QStringLiteral("マップチップを選びます。矢印キーで枠を動かし、Enter か Space で選びます。"));
    m_view.picB->setAccessibleRole(QAccessible::Canvas);
    m_view.picB->setAccessibleName(QStringLiteral("マップ"));
    m_view.picB->setAccessibleDescription(
        QStringLiteral("矢印キーでカーソルを動かし、Space でペンで描きます。Shift を押しながら動かすと続けて描きます。"));
    m_view.picC->setAccessibleName(QStringLiteral("選んだマップチップ 0"));
    m_scrX->setAccessibleName(QStringLiteral("横スクロール"));
    m_scrY->setAccessibleName(QStringLiteral("縦スクロール"));
    m_text1->setAccessibleName(QStringLiteral("テキスト出力"));
    m_text1->setAccessibleDescription(QStringLiteral("テキスト出力で書き出したマップデータ"));
    for (int k = 0; k < 2; ++k) {
        const QString axis = QLatin1String(k == 0 ? "X" : "Y");
        m_label1[k]->setAccessibleName(QStringLiteral("%1 座標").arg(axis));
        m_view.lblP[k]->setAccessibleName(QStringLiteral("%1 座標 %2").arg(axis, m_view.lblP[k]->text()));
    }
    m_label2->setAccessibleName(QStringLiteral("使い方"));
    m_label2->setAccessibleDescription(m_label2->text());
}

void Form1::buildMenu()
{
    m_m1 = menuBar()->addMenu(QStringLiteral("メニュー"));
    m_m1->setObjectName(QStringLiteral("m1"));
    m_m1_1 = m_m1->addAction(QStringLiteral("セーブ"));
    m_m1_1->setObjectName(QStringLiteral("m1_1"));
    m_m1_2 = m_m1->addAction(QStringLiteral("ロード"));
    m_m1_2->setObjectName(QStringLiteral("m1_2"));
    // Undo and redo after the two commands, with their keys beside them.
    m_undoAction = m_m1->addAction(QStringLiteral("元に戻す"));
    m_undoAction->setObjectName(QStringLiteral("undo"));
    m_undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redoAction = m_m1->addAction(QStringLiteral("やり直し"));
    m_redoAction->setObjectName(QStringLiteral("redo"));
    m_redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
}

void Form1::orderTabs()
{
    // Labels and the frame hold places in the layout's order without taking
    // focus; these are the controls that do, in that order.
    QWidget* const order[] = {m_view.picA,      m_view.picB,      m_com3,      m_comA,      m_comB,     m_view.picC,
                              m_scrX,      m_scrY,      m_option1[0], m_option1[1], m_option1[2], m_option1[3],
                              m_text1,     m_command1, m_command2};
    for (std::size_t k = 0; k + 1 < std::size(order); ++k)
        QWidget::setTabOrder(order[k], order[k + 1]);
}

void Form1::connectHandlers()
{
    // The palette and the view take keys as well as the pointer.
    m_view.picA->installEventFilter(this);
    m_view.picB->installEventFilter(this);

    connect(m_view.picA, &PictureBox::mouseMoved, this, &Form1::picA_MouseMove);
    connect(m_view.picA, &PictureBox::clicked, this, [this] { SelectPaletteTile(m_state, m_view); });
    connect(m_view.picB, &PictureBox::mouseMoved, this, &Form1::picB_MouseMove);
    connect(m_view.picB, &PictureBox::clicked, this, &Form1::picB_Click);
    connect(m_view.picB, &PictureBox::leftPressed, this, &Form1::beginStroke);
    connect(m_view.picB, &PictureBox::leftReleased, this, &Form1::endStroke);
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

    m_undo.setUndoLimit(UNDO_STEPS);
    connect(m_undoAction, &QAction::triggered, this, &Form1::undo);
    connect(m_redoAction, &QAction::triggered, this, &Form1::redo);
    m_undoAction->setEnabled(false);
    m_redoAction->setEnabled(false);
    connect(&m_undo, &QUndoStack::canUndoChanged, m_undoAction, &QAction::setEnabled);
    connect(&m_undo, &QUndoStack::canRedoChanged, m_redoAction, &QAction::setEnabled);
}

void Form1::recordStep(const QString& text, const MapGrid& before)
{
    std::vector<CellChange> changes = ChangedCells(before, m_state.MapCells);
    if (!changes.empty())
        m_undo.push(new CellsStep(text, std::move(changes), m_state.MapCells, [this] { redrawView(); }));
}

void Form1::beginStroke()
{
    m_mouseStroke = true;
    openStroke();
}

void Form1::endStroke()
{
    m_mouseStroke = false;
    closeStroke();
}

void Form1::openStroke()
{
    // A stroke of the keys and one of the button may overlap: they are one.
    if (!m_strokeBefore)
        m_strokeBefore = std::make_unique<MapGrid>(m_state.MapCells);
}

void Form1::closeStroke()
{
    if (!m_strokeBefore || m_mouseStroke || m_keyStroke)
        return;
    const std::unique_ptr<MapGrid> before = std::move(m_strokeBefore);
    recordStep(QStringLiteral("ペンで描く"), *before);
}

void Form1::undo()
{
    if (!m_strokeBefore)  // not in the middle of a stroke
        m_undo.undo();
}

void Form1::redo()
{
    if (!m_strokeBefore)
        m_undo.redo();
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
}

void Form1::picA_MouseMove(int, double x, double y)
{
    m_state.PaletteCol = PixelToCell(x);
    m_state.PaletteRow = PixelToCell(y);
    m_shaA->Move(m_state.PaletteCol * TILE_PX, m_state.PaletteRow * TILE_PX);
}

void Form1::picB_MouseMove(int button, double x, double y)
{
    m_state.CursorCol = PixelToCell(x);
    m_state.CursorRow = PixelToCell(y);
    m_shaB->Move(m_state.CursorCol * TILE_PX, m_state.CursorRow * TILE_PX);
    if (button == 1)  // the left button alone
        PaintPen(m_state);
    redrawView();
}

void Form1::picB_Click()
{
    PaintPen(m_state);
    redrawView();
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

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    // Shift let go elsewhere (Shift+Tab, another window) ends the stroke too.
    if (watched == m_view.picB && event->type() == QEvent::FocusOut)
        endKeyStroke();
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    bool taken = false;
    if (watched == m_view.picA && event->type() == QEvent::KeyPress)
        taken = picA_KeyDown(*key);
    else if (watched == m_view.picB)
        taken = event->type() == QEvent::KeyPress ? picB_KeyDown(*key) : picB_KeyUp(*key);
    else
        return QMainWindow::eventFilter(watched, event);
    if (taken)
        static_cast<PictureBox*>(watched)->showKeyFocus();
    return taken;
}

namespace {

// The step an arrow key makes, across and down; none for any other key.
std::optional<QPoint> ArrowStep(int key)
{
    switch (key) {
    case Qt::Key_Left: return QPoint(-1, 0);
    case Qt::Key_Right: return QPoint(1, 0);
    case Qt::Key_Up: return QPoint(0, -1);
    case Qt::Key_Down: return QPoint(0, 1);
    default: return std::nullopt;
    }
}

std::int16_t StepWithin(int value, int step, int count)
{
    return static_cast<std::int16_t>(std::clamp(value + step, 0, count - 1));
}

} // namespace

bool Form1::picA_KeyDown(const QKeyEvent& key)
{
    if (key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
        return false;
    if (const std::optional<QPoint> step = ArrowStep(key.key())) {
        // The frame goes from tile to tile as the pointer would move it,
        // stopping at the palette's edges.
        const int col = StepWithin(m_state.PaletteCol, step->x(), SHEET_COLUMNS);
        const int row = StepWithin(m_state.PaletteRow, step->y(), SHEET_ROWS);
        picA_MouseMove(0, col * TILE_PX, row * TILE_PX);
        return true;
    }
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Space) {
        // As a click there: the tile under the frame.
        if (m_state.PaletteCol >= 0 && m_state.PaletteCol < SHEET_COLUMNS && m_state.PaletteRow >= 0
            && m_state.PaletteRow < SHEET_ROWS)
            SelectPaletteTile(m_state, m_view);
        return true;
    }
    return false;
}

bool Form1::picB_KeyDown(const QKeyEvent& key)
{
    if (key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
        return false;
    const bool shift = key.modifiers() & Qt::ShiftModifier;
    if (const std::optional<QPoint> step = ArrowStep(key.key())) {
        // As the pointer moving one cell; with Shift held, as a drag, which
        // paints where it comes: a stroke from here to Shift's release.
        if (shift) {
            m_keyStroke = true;
            openStroke();
        }
        const int col = StepWithin(m_state.CursorCol, step->x(), VIEW_CELLS);
        const int row = StepWithin(m_state.CursorRow, step->y(), VIEW_CELLS);
        picB_MouseMove(shift ? 1 : 0, col * TILE_PX, row * TILE_PX);
        return true;
    }
    if (key.key() == Qt::Key_Space) {
        // As a click: the pen at the cursor. Alone, one step; with Shift
        // held, the first paint of a stroke that lasts until Shift is let go.
        openStroke();
        picB_Click();
        if (shift)
            m_keyStroke = true;
        else
            closeStroke();
        return true;
    }
    return false;
}

bool Form1::picB_KeyUp(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_Shift)
        endKeyStroke();
    return false;
}

void Form1::endKeyStroke()
{
    if (!m_keyStroke)
        return;
    m_keyStroke = false;
    closeStroke();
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
}

void Form1::Command1_Click()
{
    m_text1->setPlainText(QString::fromStdString(ExportMapText(m_state.MapCells)));
}

void Form1::Command2_Click()
{
    const MapGrid before = m_state.MapCells;
    FillScreen(m_state);
    recordStep(QStringLiteral("画面を塗る"), before);
    redrawView();
    previewTileZeroAndSetScrollMax();
    // The fill leaves a 1 x 1 pen; the buttons and the frame show it too.
    m_option1[0]->setChecked(true);
    sizePenFrame(1);
}

void Form1::com3_Click()
{
    // Ends the program at once: no question, nothing saved.
    hide();
    QCoreApplication::exit(0);
}

void Form1::SaveMap()
{
    if (!m_common.ShowSave())
        return;
    m_state.MapPath = m_common.FileName.toStdString();
    FileSet kept;
    if (!m_sheetFile.isEmpty())
        kept.add(m_sheetFile);
    if (const Result written = WriteMapFile(m_state.MapPath, m_state, &kept); !written)
        showFailure(QStringLiteral("マップを保存できませんでした。"), written.message());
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
    m_view.picA->setPicture(tileSheet);
    const QPoint block = TileBlock(m_state.SelectedTile);
    ShowTilePreview(m_view, block.x(), block.y());
    redrawView();
}

void Form1::sheetNotTaken(const QString& reason)
{
    // Not modal: painting goes on with the sheet the palette has.
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(),
                                QStringLiteral("map.bmp を読み込めなかったため、今のマップチップのままです。"),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("sheetNotTaken"));
    box->setInformativeText(reason);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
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
    m_state.MapPath = path;
    const MapGrid before = m_state.MapCells;
    Result read = ReadMapFile(m_state.MapPath, m_state);
    if (read) {
        recordStep(QStringLiteral("ロード"), before);
        redrawView();
    }
    return read;
}

void Form1::showFailure(const QString& what, const QString& reason)
{
    QMessageBox box(QMessageBox::Warning, windowTitle(), what, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("failure"));
    box.setInformativeText(reason);
    box.exec();
}
