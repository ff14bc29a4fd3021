// The command's arguments: text for QCommandLineParser that keeps every byte
// of a file name, and the inputs they name. A file name need not be valid
// UTF-8 (a name from an old archive or another system's disk); the parser
// turns each path option and operand into a FilePath at once, and nothing
// after it sees the text.
#pragma once

#include "files/file_path.h"

#include <QString>
#include <QStringList>

// The arguments of main, as text that gives their bytes back
// (FilePath::escapedText).
QStringList ArgumentsOf(int argc, char** argv);

// An argument that names a file, as the bytes it came from.
inline FilePath PathArgument(const QString& argument)
{
    return FilePath::fromEscapedText(argument);
}

// A map to read: a file, or standard input (an operand of -).
class MapInput {
public:
    MapInput() = default;
    explicit MapInput(FilePath path) : m_path(std::move(path)) {}
    static MapInput StandardInput()
    {
        MapInput input;
        input.m_standardInput = true;
        return input;
    }
    // The input an operand names.
    static MapInput FromArgument(const QString& argument)
    {
        return argument == QLatin1String("-") ? StandardInput() : MapInput(PathArgument(argument));
    }

    bool isStandardInput() const { return m_standardInput; }
    // The file; empty for standard input.
    const FilePath& path() const { return m_path; }
    // How messages name it.
    QString shown() const { return m_standardInput ? QStringLiteral("-") : m_path.shown(); }

private:
    FilePath m_path;
    bool m_standardInput = false;
};
