// A bare Qt Core program that starts and ends: the floor under the start of
// any call of the command, measured beside it.
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return 0;
}
