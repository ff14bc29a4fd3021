// Start-up of both programs.
#include "startup.h"

#include "editor_state.h"
#include "fatalerror.h"
#include "form1.h"
#include "loadpicture.h"
#include "tilesheet.h"
#include "version.h"

#include <QApplication>
#include <QDir>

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
        const LoadedPicture picture = LoadPicture(QStringLiteral("map.bmp"));
        if (!picture)
            ExitWithError(QStringLiteral("Cannot start without the tile sheet \"map.bmp\" in %1: %2")
                              .arg(QDir::currentPath(), picture.error));
        sheet = picture.image;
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
