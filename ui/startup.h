// Start-up of both programs: Zelkara with its built-in tile sheet, Zelkara2
// with the tile sheet "map.bmp" from the current directory.
#pragma once

struct ProgramRecord {
    const char* internalName;       // "Zelkara" or "Zelkara2"
    bool sheetFromMapBmp;           // Zelkara2 takes "map.bmp" instead of the built-in sheet
};

class QCoreApplication;

// Puts the editor's messages, and Qt's own (dialogs, buttons), into Japanese.
void InstallJapanese(QCoreApplication& app);

// Creates the window, runs the start sequence, shows the window and runs
// until the program ends. Returns the program's exit status.
int RunEditor(int argc, char** argv, const ProgramRecord& program);
