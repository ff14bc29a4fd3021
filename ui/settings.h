// The person's settings: which tool windows were open, and where each map
// file is written into the game's source. Under the user's configuration
// folder, zelkara/zelkara.ini.
#pragma once

#include <QSettings>
#include <QString>

// The settings. Where something other than a regular file stands at the
// settings file's name (a named pipe, a device), it is never opened: the
// settings are the defaults, and nothing is kept (status() says so).
QSettings PersonSettings();
// Why the settings cannot be used, empty when they can.
QString PersonSettingsTrouble();
// The folder the settings file lives under: the user's configuration
// folder unless set here (tests).
void SetPersonSettingsFolder(const QString& folder);
