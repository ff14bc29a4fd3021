// Loading the drawing module.
#include "drawing.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <memory>

namespace {

QString& ChosenModule()
{
    static QString file;
    return file;
}

std::unique_ptr<MapDrawing>& Loaded()
{
    static std::unique_ptr<MapDrawing> drawing;
    return drawing;
}

// The drawing puts back what it set aside in Qt as it goes: it goes while
// the application is still there.
void ReleaseDrawing()
{
    Loaded().reset();
}

// The installed module, by its place relative to the command, then the one
// beside the command, as the build tree has it. Nothing from outside the
// installation (no variable, no working folder) can name another.
QStringList Candidates()
{
    if (!ChosenModule().isEmpty())
        return {ChosenModule()};
    const QDir here(QCoreApplication::applicationDirPath());
    return {here.filePath(QStringLiteral(ZELKARA_DRAWING_MODULE_FROM_BINDIR)),
            here.filePath(QStringLiteral(ZELKARA_DRAWING_MODULE_NAME))};
}

} // namespace

void UseDrawingModule(const QString& file)
{
    ChosenModule() = file;
}

MapDrawing* Drawing(QString& why)
{
    std::unique_ptr<MapDrawing>& drawing = Loaded();
    if (drawing)
        return drawing.get();
    QStringList tried;
    for (const QString& file : Candidates()) {
        if (!QFileInfo::exists(file)) {
            tried << file;
            continue;
        }
        // Kept loaded to the end: the drawing's code lives there.
        QLibrary module(file);
        const auto make = reinterpret_cast<MakeDrawing>(module.resolve(ZELKARA_DRAWING_ENTRY));
        if (!make) {
            why = QStringLiteral("cannot load the drawing module: %1").arg(module.errorString());
            return nullptr;
        }
        drawing.reset(make());
        qAddPostRoutine(ReleaseDrawing);
        return drawing.get();
    }
    why = QStringLiteral("the drawing module is not installed (looked for %1)").arg(tried.join(QStringLiteral(", ")));
    return nullptr;
}
