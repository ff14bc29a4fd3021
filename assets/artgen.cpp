// Draws the editor's own pixel art: the built-in 96 x 416 tile sheet and the
// 32 x 32 program icon. The build runs it and ships what it writes:
//   artgen tilesheet.bmp icon.png
// The sheet is saved as an uncompressed 8-bit BMP with a colour table; the
// icon as a PNG with transparency, from which the .ico is made.
#include "model/game_rules.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QTransform>

#include <cstdio>
#include <cstdint>

namespace {

// Paints 39 square tiles and a pencil icon with QPainter, then saves them under the names given on
// the command line. For the sheet, main calls drawTileSheet, which runs a small routine for each
// kind of picture and places it with origin. These routines share one image and one painter, so
// each sets the pen and brush it needs, and ground textures must go down before whatever stands on
// them. Left-facing figures are mirrored at the end from finished right-facing ones. drawIcon
// works apart from the sheet, with an image and painter of its own.
constexpr int T = 32;  // tile side in pixels

// A small fixed generator, so that every build draws the same pixels.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : m_state(seed * 2654435761u + 1) {}
    // Returns 0 to bound - 1 and moves the state on by one step. The bound must be positive, since
    // zero would divide by zero, and bounds above 65536 are never filled because only 16 bits are
    // used.
    int next(int bound)
    {
        m_state = m_state * 1664525u + 1013904223u;
        // The upper half is taken because the low bits of a generator that wraps at a power of two
        // repeat quickly; the lowest one merely alternates.
        return static_cast<int>((m_state >> 16) % static_cast<std::uint32_t>(bound));
    }

private:
    std::uint32_t m_state;
};

// Tiles are numbered from left to right, three to a row. Tile 7 has 7 % 3 = 1 and 7 / 3 = 2, so
// its corner is at (32, 64).
QPoint origin(int tile)
{
    return {(tile % 3) * T, (tile / 3) * T};
}

// Sets every pixel of the tile directly in the image, so it wipes what was there and has to run
// before any detail is drawn.
void speckle(QImage& img, QPoint at, const QColor& base, const QColor& dark, const QColor& light,
             std::uint32_t seed)
{
    Dice dice(seed);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            // One roll a pixel, row by row: about one in twelve turns dark and one in twelve
            // light. An extra roll would shift the pattern of all the pixels after it.
            const int roll = dice.next(12);
            const QColor& c = roll == 0 ? dark : roll == 1 ? light : base;
            img.setPixelColor(at.x() + x, at.y() + y, c);
        }
}

void grass(QImage& img, QPainter&, QPoint at, std::uint32_t seed)
{
    speckle(img, at, QColor(0x3f, 0x9b, 0x3a), QColor(0x2c, 0x74, 0x2a), QColor(0x62, 0xbd, 0x4f), seed);
    Dice dice(seed + 99);
    for (int k = 0; k < 14; ++k) {  // short blades
        // The margins leave room for the whole blade: x runs from 1 to 30 and y from 2 to 30, so
        // the tip, one pixel aside and two up, stays within 0 to 31. Wider bounds would let blades
        // spill into another tile.
        const int x = at.x() + 1 + dice.next(T - 2);
        const int y = at.y() + 2 + dice.next(T - 3);
        img.setPixelColor(x, y, QColor(0x2c, 0x74, 0x2a));
        img.setPixelColor(x, y - 1, QColor(0x2c, 0x74, 0x2a));
        img.setPixelColor(x + (k % 2 ? 1 : -1), y - 2, QColor(0x2c, 0x74, 0x2a));
    }
}

void blackTile(QPainter& p, QPoint at)
{
    p.fillRect(QRect(at, QSize(T, T)), Qt::black);
}

void pebble(QPainter& p, QPoint c, int w, int h)
{
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.setBrush(QColor(0x9a, 0x9a, 0x94));
    p.drawEllipse(QRect(c.x(), c.y(), w, h));
    p.setPen(QColor(0xd0, 0xd0, 0xc8));
    p.drawPoint(c.x() + 1, c.y() + 1);
}

void earth(QImage& img, QPainter& p, QPoint at)
{
    speckle(img, at, QColor(0xa0, 0x74, 0x48), QColor(0x7c, 0x58, 0x34), QColor(0xbc, 0x92, 0x62), 11);
    pebble(p, at + QPoint(5, 6), 4, 3);
    pebble(p, at + QPoint(20, 4), 3, 3);
    pebble(p, at + QPoint(13, 17), 5, 4);
    pebble(p, at + QPoint(24, 23), 4, 3);
    pebble(p, at + QPoint(4, 25), 3, 2);
}

void cobblestones(QPainter& p, QPoint at)
{
    p.fillRect(QRect(at, QSize(T, T)), QColor(0x4a, 0x4a, 0x4e));
    p.setPen(QColor(0x6e, 0x6e, 0x72));
    const QColor stones[] = {QColor(0x9c, 0x9c, 0xa0), QColor(0x8a, 0x8a, 0x90), QColor(0xaa, 0xa8, 0xa2)};
    int n = 0;
    for (int row = 0; row < 4; ++row) {
        // Odd rows start five pixels to the left, half of the ten-pixel step, so that the joints
        // do not line up. Their fourth stone then begins at x 26 and is cut off at the tile's
        // edge.
        const int shift = (row % 2) ? -5 : 0;
        for (int col = 0; col < 4; ++col) {
            QRect r(at.x() + shift + col * 10 + 1, at.y() + row * 8 + 1, 8, 6);
            r = r.intersected(QRect(at, QSize(T, T)));
            p.setBrush(stones[n++ % 3]);
            p.drawRoundedRect(r, 2, 2);
        }
    }
}

void rock(QPainter& p, QPoint at)
{
    blackTile(p, at);
    const QPolygon outline({at + QPoint(5, 24), at + QPoint(7, 13), at + QPoint(13, 6), at + QPoint(21, 7),
                            at + QPoint(27, 14), at + QPoint(28, 24), at + QPoint(22, 28), at + QPoint(10, 28)});
    p.setPen(QColor(0x40, 0x40, 0x44));
    p.setBrush(QColor(0x86, 0x86, 0x8a));
    p.drawPolygon(outline);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xb4, 0xb4, 0xb8));
    p.drawPolygon(QPolygon({at + QPoint(10, 13), at + QPoint(14, 9), at + QPoint(19, 10), at + QPoint(13, 15)}));
    p.setBrush(QColor(0x5e, 0x5e, 0x62));
    p.drawPolygon(QPolygon({at + QPoint(18, 26), at + QPoint(25, 20), at + QPoint(26, 25), at + QPoint(22, 27)}));
}

void brickWall(QPainter& p, QPoint at)
{
    p.fillRect(QRect(at, QSize(T, T)), QColor(0xc8, 0xbc, 0xa8));  // mortar
    const QColor bricks[] = {QColor(0xa8, 0x40, 0x30), QColor(0x96, 0x38, 0x2a), QColor(0xb4, 0x4c, 0x36)};
    int n = 0;
    for (int row = 0; row < 4; ++row) {
        const int shift = (row % 2) ? -8 : 0;
        for (int col = 0; col < 3; ++col) {
            QRect r(at.x() + shift + col * 16, at.y() + row * 8, 15, 7);
            // In even rows the third brick starts at x 32, so the intersection is empty and
            // nothing is painted. It still counts in n, which keeps every row starting with the
            // first colour.
            r = r.intersected(QRect(at, QSize(T, T)));
            p.fillRect(r, bricks[n++ % 3]);
        }
    }
}

void crate(QPainter& p, QPoint at)
{
    const QColor wood(0xb8, 0x82, 0x44), dark(0x6e, 0x46, 0x1e), light(0xd6, 0xa6, 0x62);
    p.fillRect(QRect(at, QSize(T, T)), wood);
    p.setPen(dark);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(at + QPoint(1, 1), QSize(29, 29)));
    p.drawRect(QRect(at + QPoint(4, 4), QSize(23, 23)));
    for (int y = 10; y < 28; y += 6)  // plank seams
        p.drawLine(at + QPoint(5, y), at + QPoint(26, y));
    QPen brace(dark, 3);
    p.setPen(brace);
    p.drawLine(at + QPoint(6, 25), at + QPoint(25, 6));
    p.setPen(light);
    p.drawLine(at + QPoint(2, 2), at + QPoint(29, 2));
}

// The base is the bottom middle of the trunk, not a tile corner. The crown reaches about 18 pixels
// above it and 7 to either side, and nothing clips it, so the caller must leave that much room in
// the tile.
void tree(QPainter& p, QPoint base)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x6a, 0x44, 0x20));
    p.drawRect(base.x() - 1, base.y() - 6, 3, 7);
    p.setBrush(QColor(0x1c, 0x5a, 0x22));
    p.drawEllipse(QPoint(base.x(), base.y() - 11), 7, 7);
    p.setBrush(QColor(0x2e, 0x7c, 0x30));
    p.drawEllipse(QPoint(base.x() - 2, base.y() - 13), 3, 3);
}

void boulder(QPainter& p, QPoint at)
{
    p.setPen(QColor(0x3a, 0x3a, 0x3a));
    p.setBrush(QColor(0x8c, 0x88, 0x80));
    p.drawEllipse(QRect(at + QPoint(4, 7), QSize(24, 20)));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xb8, 0xb4, 0xaa));
    p.drawEllipse(QRect(at + QPoint(9, 10), QSize(8, 5)));
    p.setBrush(QColor(0x2c, 0x74, 0x2a));  // its shadow on the grass
    p.drawRect(QRect(at + QPoint(7, 28), QSize(19, 2)));
}

void flowers(QPainter& p, QPoint at)
{
    const QPoint spots[] = {{6, 6}, {20, 5}, {13, 14}, {25, 17}, {6, 22}, {18, 25}};
    for (const QPoint& s : spots) {
        const QPoint c = at + s;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe0, 0x20, 0x28));
        p.drawRect(c.x() - 2, c.y() - 1, 5, 3);
        p.drawRect(c.x() - 1, c.y() - 2, 3, 5);
        p.setBrush(QColor(0xf8, 0xe0, 0x40));
        p.drawRect(c.x(), c.y(), 1, 1);
    }
    pebble(p, at + QPoint(26, 4), 3, 2);
    pebble(p, at + QPoint(11, 27), 3, 2);
    pebble(p, at + QPoint(2, 13), 2, 2);
}

// Tiles 9, 10 and 11 together: a stone panel, symmetric about its middle, so
// that tile 11 is the mirror image of tile 9.
void wallPanel(QPainter& out, QPoint at)
{
    // Holds tile 9 and the left half of tile 10, 48 of the panel's 96 pixels. A new QImage has
    // undefined contents, so the fill has to cover all of it.
    QImage half(48, T, QImage::Format_RGB32);
    QPainter p(&half);
    p.fillRect(half.rect(), QColor(0x70, 0x64, 0x58));
    p.setPen(QColor(0x3c, 0x30, 0x28));
    p.drawLine(0, 0, 47, 0);
    p.drawLine(0, 31, 47, 31);
    p.drawLine(0, 0, 0, 31);
    p.setPen(QColor(0xd8, 0xb0, 0x48));  // gilt border
    p.drawLine(2, 2, 47, 2);
    p.drawLine(2, 29, 47, 29);
    p.drawLine(2, 2, 2, 29);
    p.setBrush(Qt::NoBrush);
    // Qt counts these angles in sixteenths of a degree, counterclockwise when positive. From the
    // top, 180 draws the left half of the ellipse and -180 the right half, so the middle scroll
    // opens the other way.
    for (int k = 0; k < 3; ++k)  // scrolls along the panel
        p.drawArc(QRect(6 + k * 12, 9, 10, 14), 90 * 16, (k % 2 ? -180 : 180) * 16);
    p.setBrush(QColor(0xa8, 0x28, 0x30));  // half of the medallion at the middle
    // The centre is one past the last column, so only the left half lands in this image; the
    // mirrored copy supplies the rest.
    p.drawEllipse(QPoint(48, 16), 9, 9);
    p.setBrush(QColor(0xd8, 0xb0, 0x48));
    p.drawEllipse(QPoint(48, 16), 4, 4);
    p.end();

    out.drawImage(at, half);
    out.drawImage(at + QPoint(48, 0), half.mirrored(true, false));
}

void gem(QPainter& p, QPoint at, const QColor& body, const QColor& light, const QColor& dark)
{
    blackTile(p, at);
    p.setPen(Qt::NoPen);
    const QPoint top = at + QPoint(16, 6), left = at + QPoint(6, 14), right = at + QPoint(26, 14),
                 bottom = at + QPoint(16, 27);
    p.setBrush(body);
    p.drawPolygon(QPolygon({top, right, bottom, left}));
    p.setBrush(light);
    p.drawPolygon(QPolygon({top, at + QPoint(16, 14), left}));
    p.setBrush(dark);
    p.drawPolygon(QPolygon({at + QPoint(16, 14), right, bottom}));
    p.setBrush(Qt::white);
    p.drawRect(QRect(at + QPoint(11, 11), QSize(2, 2)));
}

// Side means facing right; drawTileSheet mirrors those tiles for the left. Back has no face:
// player covers the head with hair and slime leaves out the eyes.
enum class Facing { Front, Side, Back };

// The player's character; frame 0 stands, frames 1 and 2 step with one foot or the other.
void player(QPainter& p, QPoint at, Facing facing, int frame)
{
    blackTile(p, at);
    const QColor skin(0xf4, 0xc8, 0x98), hair(0x6a, 0x3c, 0x18), tunic(0x2a, 0x5c, 0xc8),
        belt(0x7a, 0x4a, 0x20), boots(0x50, 0x30, 0x18);
    p.setPen(Qt::NoPen);
    // In the front and back views a stepping foot starts two pixels higher but is only one longer:
    // 25 - 2 = 23 with height 5 + 1 = 6 ends at pixel 28 instead of 29, so it leaves the ground.
    // The tunic painted next hides its top.
    const int stepL = frame == 1 ? -2 : 0, stepR = frame == 2 ? -2 : 0;
    if (facing == Facing::Side) {
        p.setBrush(boots);  // legs one in front of the other
        p.drawRect(QRect(at + QPoint(12 + (frame == 1 ? 3 : 0), 25), QSize(3, 5)));
        p.drawRect(QRect(at + QPoint(17 - (frame == 2 ? 3 : 0), 25), QSize(3, 5)));
        p.setBrush(tunic);
        p.drawRect(QRect(at + QPoint(11, 15), QSize(10, 11)));
        p.setBrush(skin);  // swinging arm
        p.drawRect(QRect(at + QPoint(15 + (frame == 1 ? -2 : frame == 2 ? 2 : 0), 17), QSize(3, 7)));
        p.drawRect(QRect(at + QPoint(11, 4), QSize(11, 11)));
        p.drawRect(QRect(at + QPoint(22, 9), QSize(2, 2)));  // nose, facing right
        p.setBrush(hair);
        p.drawRect(QRect(at + QPoint(10, 2), QSize(11, 4)));
        p.drawRect(QRect(at + QPoint(10, 4), QSize(4, 8)));
        p.setBrush(Qt::black);
        p.drawRect(QRect(at + QPoint(19, 8), QSize(2, 2)));
    } else {
        p.setBrush(boots);
        p.drawRect(QRect(at + QPoint(11, 25 + stepL), QSize(4, 5 - stepL / 2)));
        p.drawRect(QRect(at + QPoint(17, 25 + stepR), QSize(4, 5 - stepR / 2)));
        p.setBrush(tunic);
        p.drawRect(QRect(at + QPoint(10, 15), QSize(12, 11)));
        p.setBrush(belt);
        p.drawRect(QRect(at + QPoint(10, 21), QSize(12, 2)));
        p.setBrush(skin);  // arms swing against the legs
        // Each arm takes the offset of the opposite foot, so in frame 1 the left foot and the
        // right arm rise together.
        p.drawRect(QRect(at + QPoint(7, 16 + stepR), QSize(3, 8)));
        p.drawRect(QRect(at + QPoint(22, 16 + stepL), QSize(3, 8)));
        p.drawRect(QRect(at + QPoint(10, 4), QSize(12, 11)));
        p.setBrush(hair);
        if (facing == Facing::Front) {
            p.drawRect(QRect(at + QPoint(9, 2), QSize(14, 4)));
            p.setBrush(Qt::black);
            p.drawRect(QRect(at + QPoint(12, 8), QSize(2, 3)));
            p.drawRect(QRect(at + QPoint(18, 8), QSize(2, 3)));
            p.setBrush(QColor(0xc0, 0x50, 0x40));
            p.drawRect(QRect(at + QPoint(15, 12), QSize(2, 1)));
        } else {
            p.drawRect(QRect(at + QPoint(9, 2), QSize(14, 12)));
        }
    }
}

// The slime enemy; frame 1 is squashed.
void slime(QPainter& p, QPoint at, Facing facing, int frame)
{
    blackTile(p, at);
    // Both shapes stand on the same line: the top is 29 - h, so the bottom pixel is 28 whether h
    // is 18 or 14. Squashing makes the body four pixels lower and four wider, two on each side.
    const int h = frame == 0 ? 18 : 14, w = frame == 0 ? 22 : 26;
    const QRect body(at.x() + (T - w) / 2, at.y() + 29 - h, w, h);
    QPainterPath blob;
    blob.moveTo(body.left(), body.bottom());
    blob.cubicTo(body.left(), body.top() + h / 3, body.center().x() - 3, body.top() - 4, body.center().x(),
                 body.top());
    blob.cubicTo(body.center().x() + 3, body.top() - 4, body.right(), body.top() + h / 3, body.right(),
                 body.bottom());
    blob.closeSubpath();
    p.setPen(QColor(0x12, 0x6a, 0x1a));
    p.setBrush(QColor(0x3c, 0xc8, 0x3c));
    p.drawPath(blob);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xb8, 0xf4, 0xa8));
    p.drawRect(QRect(body.left() + 5, body.top() + 4, 3, 2));  // shine
    p.setBrush(Qt::black);
    const int eyeY = body.top() + h / 2;
    if (facing == Facing::Front) {
        p.drawRect(QRect(body.center().x() - 5, eyeY, 3, 4));
        p.drawRect(QRect(body.center().x() + 3, eyeY, 3, 4));
    } else if (facing == Facing::Side) {
        p.drawRect(QRect(body.right() - 7, eyeY, 3, 4));
    }
}

void hammer(QPainter& p, QPoint at)
{
    blackTile(p, at);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8a, 0x5a, 0x2c));  // the handle runs on into the tile below
    p.drawRect(QRect(at + QPoint(15, 12), QSize(3, 24)));
    p.setBrush(QColor(0x9c, 0x9c, 0xa4));
    p.drawRect(QRect(at + QPoint(6, 4), QSize(21, 9)));
    p.setBrush(QColor(0xd0, 0xd0, 0xd8));
    p.drawRect(QRect(at + QPoint(6, 4), QSize(21, 2)));
    p.setBrush(QColor(0x5c, 0x5c, 0x64));
    p.drawRect(QRect(at + QPoint(6, 11), QSize(21, 2)));
}

QImage drawTileSheet()
{
    QImage img(3 * T, 13 * T, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    grass(img, p, origin(0), 1);
    earth(img, p, origin(1));
    cobblestones(p, origin(2));
    rock(p, origin(3));
    brickWall(p, origin(4));
    crate(p, origin(5));
    grass(img, p, origin(6), 6);
    tree(p, origin(6) + QPoint(9, 27));
    tree(p, origin(6) + QPoint(22, 22));
    grass(img, p, origin(7), 7);
    boulder(p, origin(7));
    grass(img, p, origin(8), 8);
    flowers(p, origin(8));
    wallPanel(p, origin(9));
    gem(p, origin(12), QColor(0x30, 0x60, 0xe8), QColor(0x90, 0xb8, 0xff), QColor(0x18, 0x30, 0x90));
    gem(p, origin(13), QColor(0x20, 0xc0, 0x50), QColor(0x90, 0xf0, 0xa8), QColor(0x10, 0x70, 0x28));
    gem(p, origin(14), QColor(0xf0, 0x60, 0xb0), QColor(0xff, 0xb8, 0xe0), QColor(0x98, 0x28, 0x68));
    for (int frame = 0; frame < 3; ++frame) {
        player(p, origin(PLAYER_TILE + frame), Facing::Front, frame);
        player(p, origin(PLAYER_TILE + 3 + frame), Facing::Side, frame);
        player(p, origin(PLAYER_TILE + 6 + frame), Facing::Back, frame);
    }
    for (int frame = 0; frame < 2; ++frame) {
        slime(p, origin(ENEMY_TILE + frame), Facing::Front, frame);
        slime(p, origin(ENEMY_TILE + 3 + frame), Facing::Side, frame);
        slime(p, origin(ENEMY_TILE + 6 + frame), Facing::Back, frame);
    }
    blackTile(p, origin(32));
    blackTile(p, origin(35));
    blackTile(p, origin(38));
    // The handle is 24 pixels long from y 12, so it ends four pixels inside the tile below.
    // Drawing the hammer after the black fills keeps them from erasing that end.
    hammer(p, origin(HAMMER_TILE));
    // Qt allows one active painter on an image, so this one has to end before the mirroring one
    // begins.
    p.end();

    // The other side: row 8 mirrors the frames of row 6, row 12 those of row 10.
    QPainter mirror(&img);
    // The strip is flipped as a whole, which also reverses its order: tile 24 mirrors tile 20, and
    // tile 26 the standing frame in tile 18. The literal numbers fit only while PLAYER_TILE + 3 is
    // 18.
    mirror.drawImage(origin(24), img.copy(QRect(origin(18), QSize(3 * T, T))).mirrored(true, false));
    // Here each tile is flipped alone, so the order stays: 36 comes from 30 and 37 from 31. This
    // needs ENEMY_TILE + 3 to be 30.
    for (int frame = 0; frame < 2; ++frame)
        mirror.drawImage(origin(36 + frame), img.copy(QRect(origin(30 + frame), QSize(T, T))).mirrored(true, false));
    mirror.end();
    return img;
}

// A red pencil drawing a black zigzag on a cream sheet, transparent around the sheet.
// The icon drawn on a grid of 32 x 32 cells, each side pixels wide when it
// divides the size; at 16, 24 and 48 the same drawing is scaled, aliased,
// so that every edge still falls on a whole pixel.
QImage drawIcon(int size = 32)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    // For 64, 128 and 256 the 32-pixel drawing is enlarged by repeating pixels, so a cell becomes
    // a block 2, 4 or 8 pixels a side. The test for more than 32 is what ends the recursion.
    if (size % 32 == 0 && size > 32)
        return drawIcon(32).scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QPainter p(&img);
    p.scale(size / 32.0, size / 32.0);
    p.setPen(QColor(0x80, 0x70, 0x50));
    p.setBrush(QColor(0xfb, 0xf0, 0xc8));
    p.drawRect(2, 3, 27, 27);
    p.setPen(QPen(Qt::black, 2));
    p.drawPolyline(QPolygon({{5, 24}, {9, 15}, {13, 24}, {17, 15}, {20, 21}}));
    // The pencil lies from the zigzag's end up to the top-right corner, on the sheet.
    p.setClipRect(2, 3, 28, 28);
    QTransform t = p.transform();
    // A point goes through these steps in reverse: it is turned, then moved to (20, 21), the last
    // point of the zigzag, then scaled to the icon's size. At -45 degrees the x axis points up and
    // to the right, so the pencil can be drawn lying flat with its tip at 0.
    t.translate(20, 21);
    t.rotate(-45);
    p.setTransform(t);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe8, 0xc8, 0x90));  // sharpened wood
    p.drawPolygon(QPolygon({{0, 0}, {5, -2}, {5, 2}}));
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygon({{0, 0}, {2, -1}, {2, 1}}));
    p.setBrush(QColor(0xd8, 0x20, 0x20));
    p.drawRect(5, -2, 12, 5);
    p.setBrush(QColor(0xa0, 0x10, 0x10));
    p.drawRect(5, 1, 12, 2);
    p.setBrush(QColor(0xf0, 0x90, 0xa0));  // eraser
    p.drawRect(17, -2, 3, 5);
    p.end();
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: artgen SHEET.bmp ICON.png [ICONS-FOLDER [SHEET.png]]\n");
        return 2;
    }
    // Nothing in the drawing turns on antialiasing, so the tiles keep to the flat colours they
    // name, which suits a table of at most 256 entries. The flags ask for close colours instead of
    // a dither pattern.
    const QImage sheet =
        drawTileSheet().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    if (sheet.colorCount() > 256 || !sheet.save(QString::fromLocal8Bit(argv[1]), "BMP")) {
        std::fprintf(stderr, "artgen: cannot write %s\n", argv[1]);
        return 1;
    }
    if (!drawIcon().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "artgen: cannot write %s\n", argv[2]);
        return 1;
    }
    // The icon theme's sizes: ICONS-FOLDER/NxN/zelkara.png.
    if (argc >= 4) {
        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            const QString folder = QStringLiteral("%1/%2x%2").arg(QString::fromLocal8Bit(argv[3])).arg(size);
            // mkpath also succeeds when the folder exists already, so a repeated run replaces its
            // icons. The first failure ends the run and leaves the sizes written before it.
            if (!QDir().mkpath(folder) || !drawIcon(size).save(folder + QStringLiteral("/zelkara.png"), "PNG")) {
                std::fprintf(stderr, "artgen: cannot write the %d-pixel icon into %s\n", size, argv[3]);
                return 1;
            }
        }
    }
    // The sheet as PNG, for programs that name it from a map of their own:
    // the sheet as the editor loads it, written as zelkara-cli writes it
    // beside the maps it makes (its PNG quality, 80), so that the Tiled
    // extension's sheet and a made map's are the same bytes, and a map that
    // names both is seen to name one sheet.
    if (argc == 5 && !QImage(QString::fromLocal8Bit(argv[1]), "BMP").save(QString::fromLocal8Bit(argv[4]), "PNG", 80)) {
        // This covers a failed load as well as a failed save, since an image that did not load is
        // null and save returns false for it.
        std::fprintf(stderr, "artgen: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
