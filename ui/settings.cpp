// The person's settings.
#include "settings.h"

#include "files/file_path.h"
#include "files/platform.h"

#include <QStandardPaths>

namespace {

QString& Folder()
{
    static QString folder;
    return folder;
}

QString SettingsFile()
{
    const QString folder = Folder().isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        : Folder();
    return folder + QStringLiteral("/zelkara/zelkara.ini");
}

} // namespace

void SetPersonSettingsFolder(const QString& folder)
{
    Folder() = folder;
}

QString PersonSettingsTrouble()
{
    // Qt's settings open the file where it stands, and a named pipe there
    // would hold the start forever; a folder Qt refuses by itself.
    const FileStatus status = StatusOf(FilePath::fromText(SettingsFile()));
    if (!status.exists || status.directory || status.notRegular.isEmpty())
        return {};
    return status.notRegular;
}

QSettings PersonSettings()
{
    const QString file = SettingsFile();
    if (PersonSettingsTrouble().isEmpty())
        return QSettings(file, QSettings::IniFormat);
    // A name under the file, as if it were a folder: nothing is read from
    // it and nothing can be made there, so every write fails and says so.
    return QSettings(file + QStringLiteral("/unusable.ini"), QSettings::IniFormat);
}
