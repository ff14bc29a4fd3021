// The editor's window: the map view with its scroll bars and cursor frame,
// the palette, the preview, the coordinate labels, the pen-size buttons, the
// text box for the export, the command buttons and the menu. Every control is
// placed to the pixel and named as in the layout (form1layout.cpp); each user
// event runs its handler to the end. Cells change only through the map
// document, and the view redraws when it says they did.
#pragma once

#include "commondialog.h"
#include "conflictswindow.h"
#include "findingswindow.h"
#include "gameexport.h"
#include "floodtool.h"
#include "mapdocument.h"
#include "mapview.h"
#include "mergemode.h"
#include "openmap.h"
#include "pentool.h"
#include "recovery.h"
#include "rulefindings.h"
#include "stamptool.h"

#include "files/file_path.h"
#include "files/result.h"
#include "model/editor_state.h"
#include "model/map_edits.h"
#include "model/map_merge.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <optional>

class PictureBox;
class RectShape;
class ReplaceWindow;
class SpokenLine;
class QAction;
class QGroupBox;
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
    static constexpr int UNDO_STEPS = MapDocument::UNDO_STEPS;

    // The palette carries the given tile sheet.
    Form1(EditorState& state, const QImage& tileSheet, QWidget* parent = nullptr);
    ~Form1() override;

    // The start sequence, run once before the window first shows.
    void Load();

    // The save and load commands, each with its dialog.
    void SaveMap();
    void LoadMap();
    // 上書き保存 (Ctrl+S): into the map's own file with no dialog; a map
    // with no file yet is saved as SaveMap saves it.
    void saveHere();
    // Shows another tile sheet in the palette, the preview and the view; the
    // map, the chosen tile and the pen stay.
    void setTileSheet(const QImage& tileSheet);
    // Says that the sheet on disk could not be taken, without stopping the
    // editing.
    void sheetNotTaken(const QString& reason);
    // A sheet of one's own (Zelkara2's): its tiles are said by their numbers.
    void nameTilesByNumber();
    // The file the sheet comes from (Zelkara2's map.bmp), which a save never
    // replaces: whatever file stands at the path when the map is saved.
    void keepSheetFile(const FilePath& path) { m_sheetFile = path; }

    // Loads the map at path as LoadMap does with a name from its dialog.
    // Before the window first shows, a failure is shown once it is there.
    void LoadMapAtStart(const FilePath& path);

    // Keeps the map for a later run in folder, and offers an earlier run's
    // back (前回の編集を戻す). Without it, there is none to offer.
    void keepRecoveries(const QString& folder);
    Recovery* recovery() { return m_recovery.get(); }

    // The open map's file, and whether it is followed on disk: from now on,
    // a change another program makes there is loaded, or merged with the
    // edits (OpenMap).
    OpenMap& openMap() { return m_openMap; }
    void followMapFile() { m_openMap.startWatching(); }

    // Git's merge tool: the merged map of a three-way merge in the view,
    // which then reaches every cell, its conflicts (magenta) and new
    // findings (yellow) marked and listed in the conflicts window; O and T
    // take our or their side for the cell under the cursor (with a stamp
    // held, for the stamp's rectangle there), Shift+O and Shift+T for every
    // conflict, as steps that undo opens again; N goes to the next;
    // 指摘を残して解決 lets the findings stand; セーブ writes mergedPath with
    // no dialog. mergeStatus(): 0 once saved resolved, else 1; ending
    // unresolved asks first.
    void startMerge(const MergeResult& result, const FilePath& mergedPath);
    int mergeStatus() const;
    ConflictsWindow* conflictsWindow() const { return m_conflictsWindow; }
    // The merge with the map's file on disk, when one left conflicts.
    const MergeMode* merge() const { return m_merge ? &*m_merge : nullptr; }

    CommonDialog& common() { return m_common; }
    // How long a line of what was done (or came from outside) stays before
    // it goes by itself.
    static constexpr int DONE_SHOWN_MS = 10000;
    void showDoneFor(int ms) { m_doneShownMs = ms; }
    QUndoStack& undoStack() { return m_document.undoStack(); }
    MapDocument& document() { return m_document; }

    // What the map view's left button does: the square pen, a stamp held,
    // or the flood fill.
    const MapTool& tool() const { return *m_tool; }

    // The findings window (ルールの検査): shown beside the window, the map's
    // findings marked in the view while it is; remembered for the next run
    // when the person opens or closes it.
    void showFindings(bool shown);
    FindingsWindow* findingsWindow() const { return m_findingsWindow; }
    const RuleFindings& ruleFindings() const { return m_rules; }
    // Opens the tool windows that were open when the editor last ended.
    void restoreToolWindows();
    // Says what came from outside or happened meanwhile, in one message that
    // is not modal: the keys stay where they are.
    void tellMeanwhile(const QString& text);

protected:
    // A map file dropped on the window loads as the load command loads one.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The layout, in form1layout.cpp.
    void buildControls(const QImage& tileSheet);
    void nameControls();
    void buildMenu();
    void orderTabs();

    void connectHandlers();

    void redrawView();
    // The notes on the cell under the cursor: its findings, its conflict,
    // the rectangle begun.
    QString noteAtCursor() const;
    void previewTileZeroAndSetScrollMax();
    // The largest scroll offset the scroll bars allow.
    int scrollReach() const;
    // The caption: the map's name once it has a file, the unsaved mark, the
    // merge's conflicts left.
    void updateCaption();
    // The map belongs to another file: the caption and the dialogs follow.
    void mapRenamed();
    // Writes the map to path through the open map, saying what failed.
    void saveTo(const FilePath& path);
    // The merge's keys, menu items and conflicts window, made once.
    void showMerge();
    // A merge with the file on disk left conflicts or new findings.
    void mergedWithDisk(const MergeResult& result, const MapGrid& onDisk);
    // Whether the editor may end now: in a merge git would be told is
    // unresolved, when the person says so.
    bool mayEndMerge();
    // A tile's picture as the palette shows it, and its name.
    std::function<QImage(std::int16_t)> tilePicture() const;
    std::function<QString(std::int16_t)> tileNamer() const;
    void sizePenFrame(int cells);
    void picA_MouseMove(int button, double x, double y);
    void picA_Click();
    void picB_MouseMove(int button, double x, double y);
    void picB_Click();
    void picB_Wheel(QPoint angleDelta, Qt::KeyboardModifiers modifiers);
    // A gesture of the left button in the view: one undo step, whatever the
    // tool pushes during it.
    void picB_LeftDown();
    void picB_LeftUp();
    // The right button: a click picks the cell's tile, a drag takes a stamp,
    // with Shift a cut.
    void picB_RightDown(double x, double y);
    void picB_RightUp(double x, double y, Qt::KeyboardModifiers modifiers);
    void scrX_Change();
    void scrY_Change();
    void Option1_Click();
    void Command1_Click();
    void Command2_Click();
    void com3_Click();
    Result loadMapFrom(const FilePath& path);
    void showFailure(const QString& what, const QString& reason);

    // The tools.
    void pickTile(MapCell cell);
    void takeStamp(CellRect rect, bool cut);
    void holdStamp(Stamp stamp);
    void backToPen();
    void toggleFill();
    void copyStamp();
    void pasteStamp();
    void restoreEarlierRun();
    // Whether the edits of map (a file, or none) may open in place of the
    // open map's unsaved edits: without a word where there are none or it is
    // the same map, else as the person answers.
    bool mayOpenInPlaceOfEdits(const QString& map);
    // ゲームへ書き出す: the map into its block of the game's file, asking
    // first where when this map file has no place remembered (or when
    // asked to).
    void exportToGame(bool ask);
    // Where the open map goes in the game, as remembered, or asked for (ask,
    // or nothing remembered) and then remembered; none where the person
    // gave none.
    std::optional<GameExportSetting> gameExportSetting(bool ask);
    // Saves of the open map export it too, or no longer.
    void exportOnSave(bool on);
    // The replace window, made the first time, shown with the chosen tile
    // to find.
    void showReplace();
    void replaceTiles(std::int16_t from, std::int16_t to, CellRect area);
    // Whether the replace window shows, and so marks the view.
    bool replacing() const;
    // While the export waits for the game file's turn: true once the person
    // stopped the wait (stopped says so too).
    bool waitForGameFile(const GameExportSetting& setting, bool& stopped);
    // Remembers where the map goes; where it cannot, says so once a run
    // with the export's outcome.
    void remember(const QString& map, const GameExportSetting& setting);
    static constexpr int kShowWaitAfterMs = 300;
    // Says what was done, in one message that is not modal.
    void tellDone(const QString& text);
    // Says how the keeping of the edits goes, in one message that is not modal.
    void tellRecovery(QMessageBox::Icon icon, const QString& text, const QString& reason);
    void setTool(MapTool* tool);
    // Puts the cursor on the map cell, scrolling the view as far as it
    // takes to show it.
    void goToCell(MapCell cell);
    // The merge mode's keys.
    void takeSide(MergeMode::Side side, bool all);
    // Says what an action did, and in a merge how many conflicts are left.
    void sayDone(const QString& line);
    void nextConflict();
    // The map cell under a point of the view, within the view.
    MapCell mapCellAt(double x, double y) const;

    EditorState& m_state;
    MapDocument m_document;
    // Before the view's own notice: the findings are rechecked before the
    // view draws their marks.
    RuleFindings m_rules{m_document};
    QPointer<FindingsWindow> m_findingsWindow;
    MapViewControls m_view;  // picA, picB, picC and lblP, for the drawing operations
    CommonDialog m_common;
    FilePath m_sheetFile;
    QPoint m_wheelRest;  // wheel turns short of a notch, across and down
    PenTool m_pen{m_document};
    FloodTool m_flood{m_document};
    std::optional<StampTool> m_stamp;  // while a stamp is held
    MapTool* m_tool = &m_pen;
    std::optional<MapCell> m_rightFrom;  // the map cell the right button went down on
    std::unique_ptr<Recovery> m_recovery;
    QPointer<QMessageBox> m_sheetNotTaken;  // the one message of a sheet not taken, while it shows
    QPointer<QMessageBox> m_recoveryMessage;  // what is said of the recovery, while it shows
    QPointer<QMessageBox> m_doneMessage;      // what was just done, while it shows
    QTimer m_doneGoes;                        // closes it
    int m_doneShownMs = DONE_SHOWN_MS;
    QPointer<QMessageBox> m_waitMessage;      // the wait for the game file's turn, while it lasts
    bool m_waitStopped = false;               // the person ended that wait
    bool m_exporting = false;                 // an export to the game is under way
    bool m_settingsFailTold = false;          // said that the settings cannot be written
    QString m_settingsNote;                   // that, to be said with the export's outcome
    std::optional<MergeMode> m_merge;
    QPointer<ConflictsWindow> m_conflictsWindow;
    SpokenLine* m_spoken = nullptr;  // what an action just did, for a screen reader
    bool m_endAsked = false;  // the person said to end unresolved
    OpenMap m_openMap{m_document};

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
    QAction* m_saveHereAction = nullptr;
    QAction* m_saveAsAction = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    QAction* m_restoreAction = nullptr;
    QAction* m_pickAction = nullptr;
    QAction* m_stampAction = nullptr;
    QAction* m_cutAction = nullptr;
    QAction* m_penAction = nullptr;
    QAction* m_fillAction = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_pasteAction = nullptr;
    QAction* m_findingsAction = nullptr;
    QAction* m_gameExportAction = nullptr;
    QAction* m_gameExportSetupAction = nullptr;
    QAction* m_exportOnSaveAction = nullptr;  // checked: the open map's saves export it too
    QAction* m_replaceAction = nullptr;
    QPointer<ReplaceWindow> m_replaceWindow;
};
