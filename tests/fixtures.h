// Small fixtures the tests share: whole-file reads and writes, encoded
// pictures, the headers of a bitmap that claims any size, compressed bytes,
// and a wait for the events posted so far.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>

// Returns once every event posted before it has been handled: a timer of
// no delay fires only after them. What nothing showed by then, nothing
// showed in answer to them.
inline bool EventsPostedSoFarHandled()
{
    bool turned = false;
    QTimer::singleShot(0, [&turned] { turned = true; });
    return QTest::qWaitFor([&turned] { return turned; }, 5000);
}

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The headers of a 24-bit bitmap of the given size, announcing the file
// length such a bitmap has, without any of its pixels.
inline QByteArray BmpHeader(qint32 width, qint32 height)
{
    QByteArray bytes(54, '\0');
    char* p = bytes.data();
    p[0] = 'B';
    p[1] = 'M';
    const quint64 length = 54 + quint64((qint64(width) * 3 + 3) / 4 * 4) * quint64(height);
    qToLittleEndian<quint32>(quint32(std::min<quint64>(length, 0xffffffffu)), p + 2);
    qToLittleEndian<quint32>(54, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(width, p + 18);
    qToLittleEndian<qint32>(height, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(24, p + 28);
    return bytes;
}

// The bytes compressed by zlib, as a zlib stream or a gzip file, the two
// compressions of Tiled's base64 layers.
inline QByteArray Deflated(const QByteArray& raw, bool gzip)
{
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(raw.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    stream.avail_in = uInt(raw.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}
