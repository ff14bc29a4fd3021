// Start-up of both programs: Zelkara with its built-in tile sheet, Zelkara2
// with the tile sheet "map.bmp" from the current directory.
#pragma once

#include <QStringList>

struct ProgramRecord {
    const char* internalName;       // "Zelkara" or "Zelkara2"
    bool sheetFromMapBmp;           // Zelkara2 takes "map.bmp" instead of the built-in sheet
};

class QCoreApplication;
class QWidget;

// Puts the editor's messages, and Qt's own (dialogs, buttons), into Japanese.
void InstallJapanese(QCoreApplication& app);

// Qt asks every installed image plugin about a picture before it uses its
// own reader, loading each plugin, even for the PNG files it reads itself
// (the window icon, the style's pictures). The editor with its built-in sheet
// shows nothing else, so it sets the plugin paths aside while it starts and
// puts them back once its window has drawn its first frame.
class PluginPathsAside {
public:
    PluginPathsAside();  // sets them aside
    // Puts them back after the first frame of window, which is shown.
    void restoreAfterFirstFrame(QWidget& window);

private:
    QStringList m_paths;
};

// Creates the window, runs the start sequence, shows the window and runs
// until the program ends. Returns the program's exit status.
int RunEditor(int argc, char** argv, const ProgramRecord& program);
