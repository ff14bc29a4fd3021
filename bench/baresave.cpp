// The floor under a call that replaces one file: a bare Qt Core program
// that reads the file and saves the same bytes back whole through
// QSaveFile (a new file, synced, renamed over the old one), with nothing
// else.
//   baresave FILE
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QFile in(QFile::decodeName(argv[1]));
    if (!in.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray bytes = in.readAll();
    in.close();
    QSaveFile out(in.fileName());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || out.write(bytes) != bytes.size() || !out.commit())
        return 2;
    return 0;
}
