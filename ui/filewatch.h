// A file followed on disk as other programs write it: the file itself and
// its folder, since a save by rename (git, Tiled, image editors, our own
// saves) puts a new file where the watched one was, and a delete and a
// re-creation happen in the folder. Changes come in bursts; settled() is
// said once the file has stood still for a moment, however many changes
// the burst had. Nothing is polled: the system's notices wake it.
#pragma once

#include "files/platform.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class FileWatch : public QObject {
    Q_OBJECT

public:
    explicit FileWatch(int settleMs, QObject* parent = nullptr);

    // Follows the file at path from now on; an empty path follows none.
    void follow(const QString& path);
    const QString& path() const { return m_path; }
    // Says settled() again once the file has stood still for the settle
    // time, as after a change.
    void lookAgainLater() { m_settle.start(); }

signals:
    void settled();

private:
    // A notice of the file itself, or of its folder.
    void changed(bool ofTheFile);

    QString m_path;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    QTimer m_settle;
    // What stood at the path at the last notice: a notice of the folder
    // that leaves it as it was (another file of the folder written) is
    // none of this file's, and does not put its settling off.
    FileVersion m_noticed;
};
