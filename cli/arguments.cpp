// Arguments and their bytes.
#include "arguments.h"

#include <QHash>

namespace {

// Arguments that are not UTF-8, by the stand-in that replaces them.
QHash<QString, QByteArray>& StandIns()
{
    static QHash<QString, QByteArray> standIns;
    return standIns;
}

} // namespace

QStringList ArgumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int k = 0; k < argc; ++k) {
        const QByteArray bytes(argv[k]);
        const QString text = QString::fromUtf8(bytes);
        if (text.toUtf8() == bytes) {
            arguments << text;
            continue;
        }
        // Shown as UTF-8 with U+FFFD where a byte is not, and unique by a
        // private-use character that no typed argument holds.
        const QString standIn = text + QChar(char16_t(0xE000 + StandIns().size() % 0x1000)) + QString::number(StandIns().size());
        StandIns().insert(standIn, bytes);
        arguments << standIn;
    }
    return arguments;
}

FilePath PathOf(const QString& argument)
{
    if (const auto found = StandIns().constFind(argument); found != StandIns().constEnd())
        return FilePath(*found);
    return FilePath::fromText(argument);
}
