// The block copy between picture boxes.
#include "bitblt.h"

#include "picturebox.h"

#include "gui/copyblock.h"

// Lends both boxes' images to CopyBlock, with the source box's background colour as its fill.
void BitBlt(PictureBox& dest, int x, int y, int width, int height, const PictureBox& source, int xSrc,
            int ySrc)
{
    CopyBlock(dest.image(), x, y, width, height, source.image(), xSrc, ySrc, source.backColor().rgb());
}
