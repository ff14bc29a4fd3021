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
// And as decoded, at most the bytes of that many opaque 32-bit pixels: a
// picture of 16 bits a channel is decoded at 8 bytes a pixel, and may have
// half as many.
constexpr qint64 PICTURE_MAX_DECODED_BYTES = PICTURE_MAX_PIXELS * 4;

// Reads the image file at path into image. Only a regular file (or a link to
// one) is read. On failure image is left as it was and the message is the
// reason alone, as a clause about the file ("it is too large: ..."); the
// caller names the file.
Result ReadPictureFile(const FilePath& path, QImage& image);

// The same for the window's commands: the message is the whole sentence,
// naming the file by its absolute path.
Result LoadPicture(const FilePath& path, QImage& image);

// The same from an open device; the message is the reason alone.
Result ReadPicture(QIODevice& device, QImage& image);
