// The map written straight into the game's own source file from the window
// (ゲームへ書き出す): for each map file, the game's file, the block's name
// and a command to run after writing (the game's build, or the game), asked
// once and remembered in the person's settings.
#pragma once

#include "files/file_path.h"
#include "files/result.h"
#include "model/editor_state.h"

#include <QDialog>
#include <QString>

#include <optional>
#include <utility>

class QLineEdit;

#include <functional>

struct GameExportSetting {
    QString gameFile;  // absolute once remembered
    QString block;
    QString command;  // may be empty
    bool keepFindings = false;  // the person said to write the map with its findings
    bool onSave = false;        // each save of the map writes it into the game too
};

// What is remembered for the map file at mapPath, if anything.
std::optional<GameExportSetting> RememberedGameExport(const QString& mapPath);
// Remembers it; the system's reason where the settings cannot be written
// (a read-only or broken settings file), else an empty text.
QString RememberGameExport(const QString& mapPath, const GameExportSetting& setting);

// The game file as typed, taken from the map's folder when it is relative.
QString GameFileFor(const QString& mapPath, const QString& typed);

// The block a map file's map goes into unless the person says otherwise:
// its name without the extension.
QString DefaultBlockOf(const QString& mapPath);

// Writes the cells into their block of the game's file, in one whole-file
// write: lines gets the first and last line the rows now take. While
// another update holds the file, cancelled is asked, again and again,
// whether to stop waiting. A game file that is the map's own file (map) is
// refused: the map is never written over.
Result WriteMapIntoGame(const MapGrid& cells, const FilePath& map, const GameExportSetting& setting,
                        std::pair<int, int>& lines, const std::function<bool()>& cancelled = {});

// Starts the command after a write, without a shell, in the game file's
// folder, and does not wait for it.
Result StartAfterExport(const GameExportSetting& setting);

// Asks for the game's file, the block's name and the command.
class GameExportDialog : public QDialog {
    Q_OBJECT

public:
    GameExportDialog(const GameExportSetting& start, QWidget* parent);
    GameExportSetting setting() const;

private:
    QLineEdit* m_gameFile = nullptr;
    QLineEdit* m_block = nullptr;
    QLineEdit* m_command = nullptr;
};
