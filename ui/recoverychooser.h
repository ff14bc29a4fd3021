// The chooser of 前回の編集を戻す when more than one earlier run left its
// edits: each with when it was kept, its map's name if it had one (a merge's
// result said as such), how many cells differ from that file or, without
// one, from a blank map, and a small picture of its top-left 15 x 15 cells.
#pragma once

#include "recovery.h"

#include <QDialog>

#include <functional>
#include <vector>

class QListWidget;

class RecoveryChooser : public QDialog {
    Q_OBJECT

public:
    // earlier: the newest recoveries, of total there are.
    RecoveryChooser(const std::vector<Recovery::Earlier>& earlier, int total,
                    const std::function<QImage(std::int16_t)>& tilePicture, QWidget* parent);

    // The recovery chosen, once accepted.
    QString chosen() const;

private:
    QListWidget* m_list = nullptr;
};

// How many cells of a recovery differ from its map's file, or from a blank
// map where it has none or the file cannot be read.
int CellsDifferingFromItsFile(const Recovery::Earlier& earlier);
