// Start-up of both programs: Zelkara with its built-in tile sheet, Zelkara2
// with the tile sheet "map.bmp" from the current directory.
#pragma once

#include "gui/pluginpaths.h"

#include <QLocale>
#include <QString>
#include <QTranslator>

#include <functional>

struct ProgramRecord {
    const char* internalName;       // "Zelkara" or "Zelkara2"
    bool sheetFromMapBmp;           // Zelkara2 takes "map.bmp" instead of the built-in sheet
};

class QWidget;

// Puts the editor's messages, and Qt's own (dialogs, buttons), into
// Japanese for as long as it lives, and makes the default locale Japanese
// whatever the environment's, now or when asked (file types and sizes read
// as the rest of the window).
class JapaneseMessages {
public:
    enum class Locale { Now, AfterFirstFrame };
    explicit JapaneseMessages(Locale locale = Locale::Now);
    ~JapaneseMessages();
    JapaneseMessages(const JapaneseMessages&) = delete;
    JapaneseMessages& operator=(const JapaneseMessages&) = delete;

    // The default locale Japanese, from now until this goes.
    void useJapaneseLocale();

private:
    QTranslator m_qt;
    QTranslator m_editor;
    QLocale m_locale;  // the default before
};

// The editor with its built-in sheet reads only Qt Gui's own formats while
// it starts (its icon, its sheet, the style's pictures), so it sets the
// image plugins aside (PluginPathsAside) until its window has drawn its first
// frame, and puts them back then for the dialogs and whatever else needs one.
// Not under Wayland, whose first frame itself needs a plugin (the shell
// integration). Zelkara2 keeps them: "map.bmp" may be in any format Qt reads.
bool SetsPluginsAsideAtStart(const ProgramRecord& program, const QString& platformName);

// Runs work once the window, shown, has drawn its first frame.
void AfterFirstFrame(QWidget& window, std::function<void()> work);

// Creates the window, runs the start sequence, shows the window and runs
// until the program ends. Returns the program's exit status.
int RunEditor(int argc, char** argv, const ProgramRecord& program);
