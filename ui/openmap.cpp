// The open map's file, and what others do to it.
#include "openmap.h"

#include "recovery.h"

#include "files/platform.h"
#include "model/cell_changes.h"
#include "model/map_edits.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

OpenMap::OpenMap(MapDocument& document, int settleMs, QObject* parent)
    : QObject(parent), m_document(document), m_watch(settleMs)
{
    connect(&m_watch, &FileWatch::settled, this, &OpenMap::lookNow);
}

QString OpenMap::name() const
{
    return QFile::decodeName(m_path.fileName());
}

void OpenMap::belongTo(const FilePath& path)
{
    const bool renamed = path.text() != m_path.text();
    m_path = path;
    m_gone = false;
    m_unreadableTold.reset();
    if (m_watching)
        m_watch.follow(m_path.text());
    if (m_recovery && hasFile())
        m_recovery->nameMap(m_path.text(), false);
    if (renamed)
        emit named();
}

bool OpenMap::isOwnFile(const FilePath& path) const
{
    if (!hasFile())
        return false;
    const FileStatus own = StatusOf(m_path), other = StatusOf(path);
    if (own.exists && other.exists)
        return own.identity == other.identity;
    return QFileInfo(m_path.text()).absoluteFilePath() == QFileInfo(path.text()).absoluteFilePath();
}

Result OpenMap::load(const FilePath& path)
{
    // The file number the map's commands use, whether the read works or not.
    m_document.state().FileNumber = 1;
    MapOnDisk disk;
    Result read = ReadMapOnDisk(path, disk);
    if (read && !disk.exists) {
        // Gone between the dialog and the read: said as any missing file.
        EditorState scratch;
        read = ReadMapFile(path, scratch);
        if (read)
            read = Result::Failure(QStringLiteral("\"%1\" がありません").arg(path.text()));
    }
    if (!read)
        return read;
    switchTo(QStringLiteral("ロード"), disk.cells, {path, disk.version, disk.cells, false});
    m_document.undoStack().setClean();
    if (m_recovery)
        m_recovery->notNeeded();
    return Result::Ok();
}

OpenMap::Saved OpenMap::save(const FilePath& path, const FileSet* kept, QString& failure)
{
    // The file as it is now, where it is the map's own: a version not seen
    // yet is taken in before anything is written over it.
    if (isOwnFile(path)) {
        MapOnDisk disk;
        if (const Result read = ReadMapOnDisk(m_path, disk); !read) {
            failure = QStringLiteral("%1\nほかのプログラムが変えたファイルを、マップとして読めません。上書きしないように、"
                                     "別の名前で保存してください。")
                          .arg(read.message());
            return Saved::Failed;
        }
        if (disk.exists && disk.version != m_version) {
            m_version = disk.version;
            m_gone = false;
            if (disk.cells != m_cells && take(disk.cells).conflicts)
                return Saved::MergedFirst;
        }
    }
    EditorState& state = m_document.state();
    state.MapPath = path.text().toStdString();
    if (const Result written = WriteMapFile(path, state, kept); !written) {
        failure = written.message();
        return Saved::Failed;
    }
    const MapGrid saved = state.MapCells;
    m_cells = saved;
    // The version now on disk is ours only if it holds what was written:
    // a program that wrote right after us is looked at as any change.
    MapOnDisk disk;
    if (ReadMapOnDisk(path, disk) && disk.exists && disk.cells == saved) {
        m_version = disk.version;
    } else {
        m_version = {};
        QTimer::singleShot(0, this, &OpenMap::lookNow);
    }
    m_document.undoStack().setClean();
    if (m_recovery)
        m_recovery->notNeeded();
    belongTo(path);
    return Saved::Written;
}

void OpenMap::restored(const QString& map, const MapGrid& cells)
{
    // The edits belong to their map while its file is there; a map whose
    // file is gone comes back without a name, as a new one.
    FilePath path;
    MapOnDisk disk;
    if (!map.isEmpty() && ReadMapOnDisk(FilePath::fromText(map), disk) && disk.exists)
        path = FilePath::fromText(map);
    switchTo(QStringLiteral("前回の編集を戻す"), cells, {path, disk.version, path.isEmpty() ? MapGrid{} : disk.cells, false});
    m_document.undoStack().resetClean();
}

void OpenMap::switchTo(const QString& step, const MapGrid& cells, const FileState& next)
{
    // The file goes with the cells: undone, the map belongs to the file it
    // belonged to before, so that a save never writes one map's cells into
    // another map's file.
    const FileState before{m_path, m_version, m_cells, m_gone};
    m_document.pushWith(step, WholeGrid(cells), [this, before, next](bool made) {
        const FileState& now = made ? next : before;
        m_version = now.version;
        m_cells = now.cells;
        belongTo(now.path);
        m_gone = now.gone;
    });
}

void OpenMap::startWatching()
{
    m_watching = true;
    m_watch.follow(m_path.text());
    // What changed between the read and the watch's start came with no
    // notice.
    lookNow();
}

void OpenMap::lookNow()
{
    if (!hasFile()) {
        emit looked();
        return;
    }
    // Not in the middle of a stroke: it is one step, and the change comes
    // after it.
    if (m_document.strokeOpen()) {
        m_watch.lookAgainLater();
        return;
    }
    MapOnDisk disk;
    const Result read = ReadMapOnDisk(m_path, disk);
    if (!read) {
        // Said once for each version that cannot be read; the map stays.
        QFile file;
        FileVersion version;
        if (OpenRegularFile(file, m_path))
            version = VersionOfDescriptor(int(file.handle()));
        if (m_unreadableTold != version) {
            m_unreadableTold = version;
            emit told(QStringLiteral("%1 がほかのプログラムに変えられましたが、マップとして読めません。マップは今のままです。"
                                     "保存する前に確かめてください。")
                          .arg(name()));
        }
        emit looked();
        return;
    }
    if (!disk.exists) {
        if (!m_gone) {
            m_gone = true;
            m_version = {};
            m_document.undoStack().resetClean();
            emit told(QStringLiteral("%1 が消えたか、移されました。マップはこのまま残っています。上書き保存 (Ctrl+S) で元の場所に"
                                     "書き戻します。")
                          .arg(name()));
        }
        emit looked();
        return;
    }
    if (disk.version != m_version || m_gone) {
        m_version = disk.version;
        m_unreadableTold.reset();
        const bool back = std::exchange(m_gone, false);
        if (disk.cells != m_cells)
            take(disk.cells);
        else if (back && m_document.state().MapCells == m_cells)
            m_document.undoStack().setClean();
    }
    emit looked();
}

OpenMap::Taken OpenMap::take(const MapGrid& theirs)
{
    const MapGrid base = m_cells;
    const MapGrid ours = m_document.state().MapCells;
    m_cells = theirs;
    if (ours == theirs) {
        m_document.undoStack().setClean();
        return {};
    }
    if (ours == base) {
        const int changed = CellsDiffering(ours, theirs);
        m_document.replaceMap(QStringLiteral("外部の変更を読み込み"), theirs);
        m_document.undoStack().setClean();
        emit told(QStringLiteral("%1 がほかのプログラムに変えられたので、読み込み直しました (%2 マス)。元に戻す (Ctrl+Z) で"
                                 "戻せます。")
                      .arg(name())
                      .arg(changed));
        return {};
    }
    // The person's edits are kept before anything changes them.
    if (m_recovery)
        (void)m_recovery->keepNow();
    const MergeResult merged = MergeMaps(&base, ours, theirs);
    const int taken = CellsDiffering(ours, merged.merged);
    m_document.replaceMap(QStringLiteral("外部の変更をマージ"), merged.merged);
    // No state the undo stack holds is the file's now.
    m_document.undoStack().resetClean();
    const bool conflicts = !merged.conflicts.empty() || !merged.newFindings.empty();
    QString line = QStringLiteral("%1 がほかのプログラムに変えられたので、保存していない編集とマージしました: %2 マスを取り込みました")
                       .arg(name())
                       .arg(taken);
    if (!merged.conflicts.empty())
        line += QStringLiteral("。両方で違うタイルにしたマスが %1 件あります。衝突の一覧で O (自分) か T (相手) を選んでください")
                    .arg(merged.conflicts.size());
    if (!merged.newFindings.empty())
        line += QStringLiteral("。マージで増えたルールの指摘が %1 件あります").arg(merged.newFindings.size());
    emit told(line + QStringLiteral("。"));
    if (conflicts)
        emit conflicted(merged, theirs);
    return {conflicts};
}
