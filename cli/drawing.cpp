// Loading the drawing module.
#include "drawing.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <memory>

namespace {

QString& ChosenModule()
{
    static QString file;
    return file;
}

QByteArray& ExpectedDigest()
{
    static QByteArray digest;
    return digest;
}

// Whether the file is the module the command was built with: read whole
// (a module is some hundred KiB; anything past a few MiB is not it) and
// compared by its digest, before it is mapped.
bool IsTheBuiltModule(const QString& file)
{
    if (ExpectedDigest().isEmpty())
        return true;
    constexpr qint64 kLargest = 64 * 1024 * 1024;
    QFile module(file);
    if (!module.open(QIODevice::ReadOnly) || module.size() > kLargest)
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&module))
        return false;
    return hash.result().toHex() == ExpectedDigest();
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

void ExpectDrawingModule(const QByteArray& sha256)
{
    ExpectedDigest() = sha256.toLower();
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
        if (!IsTheBuiltModule(file)) {
            tried << QStringLiteral("%1, which is not the module this command was built with").arg(file);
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
        if (!drawing) {
            why = QStringLiteral("the drawing module %1 made no drawing").arg(file);
            return nullptr;
        }
        qAddPostRoutine(ReleaseDrawing);
        return drawing.get();
    }
    why = QStringLiteral("the drawing module is not installed (looked for %1)").arg(tried.join(QStringLiteral(", ")));
    return nullptr;
}
