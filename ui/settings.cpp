// The person's settings.
#include "settings.h"

QSettings PersonSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("zelkara"), QStringLiteral("zelkara"));
}
