// The floor under a batch of conversions: the same read, decode, encode and
// write as zelkara-cli's, with nothing else. Each output goes to a temporary
// beside it, one syncfs makes them all durable, then each is renamed into
// place and the folder synced once: what a batch cannot do with less.
// FORMAT read only reads and decodes each map, and writes nothing.
//   batchfloor FORMAT OUT_FOLDER INPUT...   (FORMAT: codes, csv, tmx, dat, png, read)
#include "cli/drawing.h"
#include "files/map_file.h"
#include "files/map_formats.h"
#include "files/map_io.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QByteArray format(argv[1]);
    const std::string out = std::string(argv[2]) + "/";
    if (format != "read")
        ::mkdir(out.c_str(), 0777);
    MapDrawing* drawing = nullptr;
    if (format == "png" || format == "tmx") {
        UseDrawingModule(QStringLiteral(ZELKARA_DRAWING_MODULE));
        QString why;
        if (!(drawing = Drawing(why)))
            return 2;
        int width = 0, height = 0;
        if (!drawing->useSheet({}, width, height))
            return 2;
    }
    TiledTileset tileset;
    tileset.image = QStringLiteral("zelkara-sheet.png");
    const bool picture = format == "png", readOnly = format == "read";
    const MapFormat mapFormat = format == "csv" ? MapFormat::Csv
                              : format == "tmx" ? MapFormat::Tmx
                              : format == "dat" ? MapFormat::Dat
                                                : MapFormat::Codes;
    if (!picture && !readOnly && format != "codes" && format != "csv" && format != "tmx" && format != "dat")
        return 2;
    const QByteArray extension = picture ? QByteArray("png") : ExtensionOf(mapFormat).toLatin1();
    if (format == "tmx") {
        QByteArray sheet;
        if (!drawing->builtInSheetPng(sheet))
            return 2;
        QFile file(QString::fromStdString(out + "zelkara-sheet.png"));
        if (!file.open(QIODevice::WriteOnly) || file.write(sheet) != sheet.size())
            return 2;
    }
    std::vector<std::pair<std::string, std::string>> renames;
    int lastFd = -1;
    for (int k = 3; k < argc; ++k) {
        const std::string input(argv[k]);
        QFile file(QString::fromStdString(input));
        MapGrid cells{};
        if (!file.open(QIODevice::ReadOnly) || !DecodeMapFile(file.readAll(), cells))
            return 2;
        if (readOnly)
            continue;
        QByteArray bytes;
        if (picture) {
            if (!drawing->mapPng(cells, false, bytes))
                return 2;
        } else if (!EncodeMap(mapFormat, cells, tileset, bytes)) {
            return 2;
        }
        const std::string stem = input.substr(0, input.rfind('.'));
        const std::string name = out + stem.substr(stem.rfind('/') + 1) + "." + extension.toStdString();
        const std::string temporary = name + ".part";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
            return 2;
        if (lastFd >= 0)
            ::close(lastFd);
        lastFd = fd;
        renames.emplace_back(temporary, name);
    }
    if (lastFd >= 0) {
        ::syncfs(lastFd);
        ::close(lastFd);
    }
    for (const auto& [from, to] : renames)
        if (::rename(from.c_str(), to.c_str()) != 0)
            return 2;
    if (!renames.empty()) {
        const int folder = ::open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(folder);
        ::close(folder);
    }
    return 0;
}
