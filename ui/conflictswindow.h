// The conflicts window: a small tool window of its own beside the editor's
// in merge mode, listing the open conflicts (X, Y, and the tile of each
// side as a picture: BASE, 自分 / LOCAL, 相手 / REMOTE) and under them the
// findings the merge brought. Its title carries how many conflicts are
// left; Enter or a double-click goes to a row's cell; the merge's keys act
// from there as from the editor. After a save it says what git will be
// told.
#pragma once

#include "mergemode.h"
#include "toolwindows.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class ConflictsWindow : public QWidget {
    Q_OBJECT

public:
    // tilePicture gives the 32 x 32 picture of a tile as the palette shows
    // it, tileName its name.
    ConflictsWindow(MergeMode& merge, std::function<QImage(std::int16_t)> tilePicture,
                    std::function<QString(std::int16_t)> tileName, QWidget* owner);

    // Beside the owner's window, narrowed to the room the screen leaves.
    void placeBeside(const QWidget& owner);

    // The lists made to show the merge as it is now.
    void refill();
    // The tiles' pictures taken again, from a new sheet.
    void sheetChanged()
    {
        m_icons.clear();
        refill();
    }
    // Makes the row of the conflict at cell the list's current one, as the
    // map's cursor goes there by a key; chooses nothing for the person.
    void showCell(MapCell cell);
    // What the last save told git, in one line.
    void saved(const QString& verdict);

signals:
    // Enter or a double-click on a row: the cell, with the focus on the map.
    void goTo(MapCell cell);
    // A row chosen by the person: the map's cursor goes to its cell, so
    // that the merge's keys pressed here act on it.
    void chosen(MapCell cell);

private:
    MergeMode& m_merge;
    TileIcons m_icons;
    std::function<QString(std::int16_t)> m_tileName;
    QTreeWidget* m_conflicts = nullptr;
    QTreeWidget* m_findings = nullptr;
    QLabel* m_findingsTitle = nullptr;
    QLabel* m_verdict = nullptr;
    int m_toldCount = -1;
    bool m_refilling = false;
};
