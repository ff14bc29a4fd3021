// The editor's window as laid out: every control at its pixel, named, with
// what assistive technology reads of it, the menu and the tab order.
#include "form1.h"

#include "exporttextbox.h"
#include "fonts.h"
#include "picturebox.h"
#include "rectshape.h"

#include "gui/tilesheet.h"

#include <QAction>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>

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

    // The style draws no focus on a scroll bar: the same mark as the
    // palette's and the map's shows which control the keys work.
    void paintEvent(QPaintEvent* event) override
    {
        QScrollBar::paintEvent(event);
        if (hasFocus()) {
            QPainter painter(this);
            DrawKeyFocus(painter, rect());
        }
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QScrollBar::focusInEvent(event);
        update();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QScrollBar::focusOutEvent(event);
        update();
    }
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
    m_view.picB->setAccessibleDescription(m_tool->description());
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
    m_m1_2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // Ctrl+S saves where the map already is, as editors do; セーブ keeps its
    // dialog, and so does a save under another name.
    m_saveHereAction = m_m1->addAction(QStringLiteral("上書き保存"));
    m_saveHereAction->setObjectName(QStringLiteral("saveHere"));
    m_saveHereAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_saveAsAction = m_m1->addAction(QStringLiteral("名前を付けて保存..."));
    m_saveAsAction->setObjectName(QStringLiteral("saveAs"));
    m_saveAsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // Undo and redo after the two commands, with their keys beside them.
    m_undoAction = m_m1->addAction(QStringLiteral("元に戻す"));
    m_undoAction->setObjectName(QStringLiteral("undo"));
    m_undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redoAction = m_m1->addAction(QStringLiteral("やり直し"));
    m_redoAction->setObjectName(QStringLiteral("redo"));
    m_redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    m_restoreAction = m_m1->addAction(QStringLiteral("前回の編集を戻す"));
    m_restoreAction->setObjectName(QStringLiteral("restore"));
    m_restoreAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    m_restoreAction->setToolTip(QStringLiteral("保存しないまま終わった前回の編集を、元に戻せる 1 手として読み込みます"));

    // The menu from the keyboard, as desktops open menus, without a mnemonic
    // in its caption: Alt+M and F10.
    for (const QKeySequence& keys : {QKeySequence(Qt::ALT | Qt::Key_M), QKeySequence(Qt::Key_F10)}) {
        auto* open = new QShortcut(keys, this);
        connect(open, &QShortcut::activated, this, [this] {
            menuBar()->setActiveAction(m_m1->menuAction());
        });
    }

    // The tools, after them. I and R are the map view's own keys (they act
    // at its cursor): the items show them without taking them from the view.
    m_m1->addSeparator();
    m_m1->setToolTipsVisible(true);
    auto tool = [this](const char* name, const QString& text, const QString& tip) {
        QAction* action = m_m1->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(tip);
        return action;
    };
    // The view's keys are the items' shortcuts in their own property (what
    // a screen reader reads as the item's keys), live only where the menu
    // itself has the keys, so that the view keeps them.
    auto viewKey = [](QAction* action, const QKeySequence& keys) {
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetShortcut);
    };
    m_pickAction = tool("pick", QStringLiteral("スポイト"),
                        QStringLiteral("カーソルのマスのマップチップを選びます (マップを右クリック、またはマップで I)"));
    viewKey(m_pickAction, QKeySequence(Qt::Key_I));
    m_stampAction = tool("stamp", QStringLiteral("スタンプを取る"),
                         QStringLiteral("四角の角をカーソルで決めます。もう一度でスタンプになります (マップを右ドラッグ、"
                                        "またはマップで R、カーソルを動かして R)"));
    viewKey(m_stampAction, QKeySequence(Qt::Key_R));
    m_cutAction = tool("cut", QStringLiteral("切り取る"),
                       QStringLiteral("スタンプを取り、その四角をマップチップ 0 にします (Shift を押しながら右ドラッグ、"
                                      "または R、カーソルを動かして Shift+R)"));
    viewKey(m_cutAction, QKeySequence(Qt::SHIFT | Qt::Key_R));
    m_penAction = tool("pen", QStringLiteral("ペンに戻る"), QStringLiteral("スタンプや塗りつぶしをやめます (Esc)"));
    m_penAction->setShortcut(QKeySequence(Qt::Key_Escape));
    m_fillAction = tool("fill", QStringLiteral("塗りつぶし"),
                        QStringLiteral("クリックしたマスとつながった同じマップチップを、画面の中で塗ります (F)"));
    m_fillAction->setCheckable(true);
    m_fillAction->setShortcut(QKeySequence(Qt::Key_F));
    m_copyAction = tool("copy", QStringLiteral("コピー"),
                        QStringLiteral("スタンプをクリップボードに入れます。Tiled にも貼り付けられます (Ctrl+C)"));
    m_copyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    m_pasteAction = tool("paste", QStringLiteral("貼り付け"),
                         QStringLiteral("クリップボードのマップ (Tiled のコピーかマップデータ) をスタンプにします (Ctrl+V)"));
    m_pasteAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));

    // The game's rules, in a window of their own.
    m_m1->addSeparator();
    m_findingsAction = tool("findings", QStringLiteral("ルールの検査"),
                            QStringLiteral("ゲームの置き方の決まりに反するマスを、別のウィンドウに並べ、マップに印を付けます "
                                           "(Ctrl+K)"));
    m_findingsAction->setCheckable(true);
    m_findingsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    m_replaceAction = tool("replaceTiles", QStringLiteral("置き換え"),
                           QStringLiteral("マップの中のあるマップチップを、別のマップチップにまとめて置き換えます "
                                          "(Ctrl+H)"));
    m_replaceAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));

    // The map straight into the game's own source file.
    m_m1->addSeparator();
    m_gameExportAction = tool("exportToGame", QStringLiteral("ゲームへ書き出す"),
                              QStringLiteral("左上の 15 × 15 マスのコードを、ゲームのファイルの印の間に書きます。"
                                             "はじめての時は、ゲームのファイルとブロックの名前を聞きます (Ctrl+E)"));
    m_gameExportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_gameExportSetupAction = tool("exportToGameSetup", QStringLiteral("ゲームへ書き出す設定..."),
                                   QStringLiteral("このマップを書き出すゲームのファイル、ブロックの名前、そのあとのコマンドを"
                                                  "決め直します"));
    m_exportOnSaveAction = tool("exportOnSave", QStringLiteral("セーブ時にゲームへも書き出す"),
                                QStringLiteral("このマップをセーブするたびに、ゲームへ書き出す (Ctrl+E) も行います。"
                                               "マップのファイルごとに覚えます"));
    m_exportOnSaveAction->setCheckable(true);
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

