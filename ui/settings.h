// The person's settings: which tool windows were open, and where each map
// file is written into the game's source. Under the user's configuration
// folder, zelkara/zelkara.ini.
#pragma once

#include <QSettings>

QSettings PersonSettings();
