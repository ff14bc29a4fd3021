// Loading an image file as a picture, with a reason a person can act on when
// it cannot be loaded.
#pragma once

#include "files/file_path.h"
#include "files/result.h"

#include <QIODevice>
#include <QImage>
#include <QString>

// The largest picture accepted, so that a hostile header cannot make the
// loader take unbounded memory: at most this many pixels a side, and at most
// PICTURE_MAX_PIXELS in all (64 MiB as the opaque 32-bit image it becomes).
constexpr int PICTURE_MAX_SIDE = 8192;
constexpr qint64 PICTURE_MAX_PIXELS = 4096 * 4096;

// Reads the image file at path into image. Only a regular file (or a link to
// one) is read. On failure image is left as it was and the message says what
// is wrong with the file, which it calls name: by default its whole path in
// quotes, as the window shows it; the command line, which puts the path in
// front of every message, calls it "it".
Result LoadPicture(const FilePath& path, QImage& image, const QString& name = {});

// The same from an open device; name is how messages call it.
Result ReadPicture(QIODevice& device, const QString& name, QImage& image);
