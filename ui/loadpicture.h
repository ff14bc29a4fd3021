// Loading an image file as a picture, with a reason a person can act on when
// it cannot be loaded.
#pragma once

#include <QIODevice>
#include <QImage>
#include <QString>

struct LoadedPicture {
    QImage image;    // null on failure
    QString error;   // names the file and what is wrong with it

    explicit operator bool() const { return !image.isNull(); }
};

// The largest picture accepted, so that a hostile header cannot make the
// loader take unbounded memory.
constexpr int PICTURE_MAX_SIDE = 8192;
constexpr int PICTURE_MAX_MEGABYTES = 64;

LoadedPicture LoadPicture(const QString& path);

// The same from an open device; name is how messages call it.
LoadedPicture ReadPicture(QIODevice& device, const QString& name);
