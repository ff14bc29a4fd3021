// The findings window: a small tool window of its own beside the editor's,
// listing what the game's rules find in the map being edited (X, Y, the
// tile's picture and name, the message) as the map changes. Enter or a
// double-click goes to a finding's cell; 直す mends the selected finding and
// すべて直す every one that has a plain mend, each as one undo step through
// the document. Its rows are named for screen readers, and a change in how
// many findings there are is told once.
#pragma once

#include "rulefindings.h"
#include "toolwindows.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QPushButton;
class QTreeView;

// The findings as the list's rows: X, Y, the tile's picture and name, the
// message, and what a screen reader says of the row. Texts are made only
// when the list asks for them, for the rows it shows.
class FindingRows : public QAbstractTableModel {
    Q_OBJECT

public:
    FindingRows(std::function<QImage(std::int16_t)> tilePicture, std::function<QString(std::int16_t)> tileName,
                QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The rows made to show these findings, telling the list what changed.
    void show(const std::vector<RuleFinding>& findings);
    // The tiles' pictures taken again, from a new sheet.
    void sheetChanged();

private:
    static constexpr int kColumns = 4;

    TileIcons m_icons;
    std::function<QString(std::int16_t)> m_tileName;
    std::vector<RuleFinding> m_rows;
};

class FindingsWindow : public QWidget {
    Q_OBJECT

public:
    // tilePicture gives the 32 x 32 picture of a tile as the palette shows
    // it, tileName its name.
    FindingsWindow(RuleFindings& findings, std::function<QImage(std::int16_t)> tilePicture,
                   std::function<QString(std::int16_t)> tileName, QWidget* owner);

    // The two mends, with their keys, for the editor's menu too.
    QAction* mendAction() const { return m_mendAction; }
    QAction* mendAllAction() const { return m_mendAllAction; }

    // Beside the owner's window (PlaceBeside).
    void placeBeside(const QWidget& owner);

    // The list made to show the findings as they are now.
    void refill();
    // The tiles' pictures taken again, from a new sheet.
    void sheetChanged();

signals:
    void goTo(MapCell cell);
    // A mend made, in one line: the cell and the tile it took.
    void mended(const QString& line);
    // The person closed the window.
    void closedByHand();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Gives the line of no findings its text the first time it applies.
    void sayNone();
    std::size_t selected() const;
    void updateButtons();

    RuleFindings& m_findings;
    std::function<QString(std::int16_t)> m_tileName;
    FindingRows* m_rows = nullptr;
    QTreeView* m_list = nullptr;
    QLabel* m_none = nullptr;
    QPushButton* m_mend = nullptr;
    QPushButton* m_mendAll = nullptr;
    QAction* m_mendAction = nullptr;
    QAction* m_mendAllAction = nullptr;
    int m_toldCount = -1;  // the count last shown and told to assistive technology
    // The list's picture is drawn at most every kRepaintMs while the map
    // changes faster (a stamp dragged over slimes): its rows and title follow
    // every change at once, its pixels at that pace, so that the map's own
    // redraw keeps its time.
    static constexpr int kRepaintMs = 40;
    QElapsedTimer m_sinceRepaint;
    QTimer m_repaint;
};
