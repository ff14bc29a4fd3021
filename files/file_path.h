// A file's path as the system knows it: its bytes, which need not be valid
// UTF-8 (a name from an old archive or another system's disk), and the text
// that messages show.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>
#include <utility>

class FilePath {
public:
    FilePath() = default;
    explicit FilePath(QByteArray native) : m_native(std::move(native)) {}
    static FilePath fromText(const QString& text) { return FilePath(QFile::encodeName(text)); }
    static FilePath fromStdString(const std::string& bytes) { return FilePath(QByteArray::fromStdString(bytes)); }

    const QByteArray& native() const { return m_native; }
    bool isEmpty() const { return m_native.isEmpty(); }

    // The path as text, for Qt's classes and the window; a byte that is not
    // UTF-8 shows as U+FFFD.
    QString text() const { return QFile::decodeName(m_native); }
    // The path as a terminal or a log may show it: a byte that is not UTF-8
    // and a control character (an escape sequence in a hostile name) as
    // \xHH, so that a name can neither hide nor rewrite what is shown.
    QString shown() const;

    // The bytes as text without losing any: a byte that is not part of valid
    // UTF-8 stands as the lone surrogate U+DC80 + byte (Python's
    // "surrogateescape"), which valid UTF-8 never gives. For text that must
    // pass through Qt (a command line's parser) and come back as bytes.
    QString escapedText() const;
    static FilePath fromEscapedText(const QString& text);
    // Whether text() names this very file, so that a class of Qt that takes
    // a name as text opens it and no other.
    bool hasTextName() const { return QFile::encodeName(text()) == m_native; }

    // The folder part, up to and without the last slash ("." for none).
    FilePath folder() const;
    // The file name after the last slash.
    QByteArray fileName() const;
    // The file name without its last extension, in the same folder, with
    // another extension: "maps/castle.dat" to "maps/castle.tmx".
    FilePath withExtension(const QByteArray& extension) const;
    // A name inside this folder.
    FilePath child(const QByteArray& name) const;

private:
    QByteArray m_native;
};
