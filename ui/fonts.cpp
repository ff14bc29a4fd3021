// The window's fonts.
#include "fonts.h"

#include <QFontDatabase>
#include <QStringList>

// The window asks for the Japanese Gothic it was laid out with,
// and take an installed one where it is missing. The first installed family
// of the list is found once: a font naming missing families first makes
// every text layout look for them again, which slowed the start.
QFont GothicFont()
{
    static const QString family = [] {
        const QStringList families = {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                                      QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                                      QStringLiteral("Noto Sans CJK JP")};
        for (const QString& candidate : families)
            if (QFontDatabase::hasFamily(candidate))
                return candidate;
        return families.constFirst();
    }();
    QFont font(family);
    font.setWeight(QFont::Normal);
    return font;
}

QFont LabelFont()
{
    QFont font = GothicFont();
    font.setPointSizeF(14.25);
    return font;
}

// The window's default font: a Japanese Gothic of 12 pixels, the size the
// layout's captions and the usage text were measured in.
QFont WindowFont()
{
    QFont font = GothicFont();
    font.setPixelSize(12);
    return font;
}

