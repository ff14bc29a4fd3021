// Start-up of both programs.
#include "startup.h"

#include "fatalerror.h"
#include "form1.h"
#include "loadpicture.h"
#include "tilesheet.h"
#include "version.h"

#include "model/editor_state.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

int RunEditor(int argc, char** argv, const ProgramRecord& program)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(program.internalName));
    QApplication::setApplicationDisplayName(QStringLiteral(ZELKARA_PRODUCT_NAME));
    QApplication::setApplicationVersion(QStringLiteral(ZELKARA_VERSION_TEXT));
    QApplication::setDesktopFileName(QString::fromLatin1(program.internalName).toLower());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zelkara/zelkara.png")));

    // Zelkara2 takes its sheet from the current directory, before anything else.
    QImage sheet;
    if (program.sheetFromMapBmp) {
        // A folder deleted under a running shell is still its current folder,
        // but it has no name any more and holds nothing.
        const QString folder = QDir::currentPath();
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            ExitWithError(QStringLiteral("Cannot start without the tile sheet \"map.bmp\": the folder this program "
                                         "was started in no longer exists. Start it in the folder that holds "
                                         "map.bmp."));
        if (const Result loaded = LoadPicture(QStringLiteral("map.bmp"), sheet); !loaded)
            ExitWithError(QStringLiteral("Cannot start without the tile sheet \"map.bmp\" in %1: %2")
                              .arg(folder, loaded.message()));
    } else {
        sheet = BuiltInTileSheet();
    }

    // The one editor record, for the whole run.
    static EditorState state;
    Form1 window(state, sheet);
    window.Load();
    window.show();
    return QApplication::exec();
}
