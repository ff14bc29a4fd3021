// Zelkara2: the editor with the tile sheet "map.bmp" of the current directory.
#include "startup.h"

int main(int argc, char** argv)
{
    return RunEditor(argc, argv, {"Zelkara2", true});
}
