// The editor's window: the map view with its scroll bars and cursor frame,
// the palette, the preview, the coordinate labels, the pen-size buttons, the
// text box for the export, the command buttons and the menu. Every control is
// placed to the pixel and named as in the layout; each user event runs its
// handler to the end.
#pragma once

#include "commondialog.h"
#include "mapview.h"

#include "files/file_path.h"
#include "files/result.h"
#include "model/editor_state.h"

#include <QMainWindow>
#include <QPoint>
#include <QUndoStack>

#include <memory>

class PictureBox;
class RectShape;
class QAction;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

class Form1 : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int CLIENT_WIDTH = 752;
    static constexpr int CLIENT_HEIGHT = 608;
    // Undo steps kept; each holds only the cells its edit changed.
    static constexpr int UNDO_STEPS = 500;

    // The palette carries the given tile sheet.
    Form1(EditorState& state, const QImage& tileSheet, QWidget* parent = nullptr);
    ~Form1() override;

    // The start sequence, run once before the window first shows.
    void Load();

    // The save and load commands, each with its dialog.
    void SaveMap();
    void LoadMap();
    // Shows another tile sheet in the palette, the preview and the view; the
    // map, the chosen tile and the pen stay.
    void setTileSheet(const QImage& tileSheet);
    // Says that the sheet on disk could not be taken, without stopping the
    // editing.
    void sheetNotTaken(const QString& reason);
    // The file the sheet comes from (Zelkara2's map.bmp), which a save never
    // replaces: whatever file stands at the path when the map is saved.
    void keepSheetFile(const FilePath& path) { m_sheetFile = path; }

    // Loads the map at path as LoadMap does with a name from its dialog.
    // Before the window first shows, a failure is shown once it is there.
    void LoadMapAtStart(const std::string& path);

    CommonDialog& common() { return m_common; }
    QUndoStack& undoStack() { return m_undo; }

protected:
    // The keys of the palette and the map view.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A map file dropped on the window loads as the load command loads one.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildControls(const QImage& tileSheet);
    void nameControls();
    void buildMenu();
    void orderTabs();
    void connectHandlers();

    void redrawView();
    void previewTileZeroAndSetScrollMax();
    void sizePenFrame(int cells);
    void picA_MouseMove(int button, double x, double y);
    void picB_MouseMove(int button, double x, double y);
    void picB_Click();
    void picB_Wheel(QPoint angleDelta, Qt::KeyboardModifiers modifiers);
    // The keys over the palette and the view do what the pointer does; true
    // when the key was theirs.
    bool picA_KeyDown(const QKeyEvent& key);
    bool picB_KeyDown(const QKeyEvent& key);
    bool picB_KeyUp(const QKeyEvent& key);
    void endKeyStroke();
    // Undo: a left-button stroke in the view, a fill and a load are steps.
    void beginStroke();
    void endStroke();
    void openStroke();
    void closeStroke();
    void recordStep(const QString& text, const MapGrid& before);
    void undo();
    void redo();
    void scrX_Change();
    void scrY_Change();
    void Option1_Click();
    void Command1_Click();
    void Command2_Click();
    void com3_Click();
    Result loadMapFrom(const std::string& path);
    void showFailure(const QString& what, const QString& reason);

    EditorState& m_state;
    MapViewControls m_view;  // picA, picB, picC and lblP, for the drawing operations
    CommonDialog m_common;
    FilePath m_sheetFile;
    QUndoStack m_undo;
    std::unique_ptr<MapGrid> m_strokeBefore;  // the cells at the press, while a stroke lasts
    bool m_mouseStroke = false;  // the left button is held over the view
    bool m_keyStroke = false;    // a stroke of the keys, open until Shift is let go
    QPoint m_wheelRest;  // wheel turns short of a notch, across and down

    RectShape* m_shaA = nullptr;  // owned by picA
    RectShape* m_shaB = nullptr;  // owned by picB
    QScrollBar* m_scrX = nullptr;
    QScrollBar* m_scrY = nullptr;
    QPlainTextEdit* m_text1 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_label1[2] = {};
    QPushButton* m_comA = nullptr;
    QPushButton* m_comB = nullptr;
    QPushButton* m_com3 = nullptr;
    QPushButton* m_command1 = nullptr;
    QPushButton* m_command2 = nullptr;
    QGroupBox* m_frame1 = nullptr;
    QRadioButton* m_option1[4] = {};
    QMenu* m_m1 = nullptr;
    QAction* m_m1_1 = nullptr;
    QAction* m_m1_2 = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
};
