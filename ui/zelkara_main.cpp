// Zelkara: the editor with its built-in tile sheet.
#include "startup.h"

int main(int argc, char** argv)
{
    return RunEditor(argc, argv, {"Zelkara", false});
}
