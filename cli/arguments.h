// The command's arguments as text for QCommandLineParser, with the bytes of
// each kept: a file name need not be valid UTF-8, and an argument that is
// not stands in the text as a stand-in that PathOf turns back into its bytes.
#pragma once

#include "files/file_path.h"

#include <QStringList>

// The arguments of main, as text.
QStringList ArgumentsOf(int argc, char** argv);

// The file an argument names: its very bytes.
FilePath PathOf(const QString& argument);
