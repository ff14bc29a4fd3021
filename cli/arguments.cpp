// Arguments and their bytes.
#include "arguments.h"

QStringList ArgumentsOf(int argc, char** argv)
{
    QStringList arguments;
    arguments.reserve(argc);
    // Starts at 0, since QCommandLineParser takes the first entry as the program's name.
    for (int k = 0; k < argc; ++k)
        arguments << FilePath(QByteArray(argv[k])).escapedText();
    return arguments;
}
