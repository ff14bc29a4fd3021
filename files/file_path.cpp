// Paths as bytes.
#include "file_path.h"

namespace {

// Turns the bytes of a path into text and back, and takes paths apart. escapedText writes a byte
// that is not UTF-8 as this base plus the byte, so 0xE9 becomes U+DCE9; fromEscapedText reverses
// that, and shown builds on the escaped text to print such bytes as \xHH. The methods for folders,
// names and extensions look only at slashes and dots in the bytes and never ask the file system.
constexpr char16_t kEscapedByte = 0xDC00;

// Whether text[k] stands for a byte: a low surrogate of the escaped range
// that is not the second half of a pair.
bool IsEscapedByte(QStringView text, qsizetype k)
{
    // Bytes below 0x80 are valid UTF-8 alone and need no escape. U+1F480 is the pair D83D DC80,
    // whose second half lies in this range: the look at the unit before keeps it a character.
    const char16_t u = text[k].unicode();
    return u >= kEscapedByte + 0x80 && u <= kEscapedByte + 0xFF && (k == 0 || !text[k - 1].isHighSurrogate());
}

} // namespace

QString FilePath::escapedText() const
{
    const QString whole = QString::fromUtf8(m_native);
    if (whole.toUtf8() == m_native)
        return whole;
    // A character at a time: the shortest run of bytes from here that is one
    // character of valid UTF-8, else one byte escaped.
    QString text;
    for (qsizetype at = 0; at < m_native.size();) {
        qsizetype length = 1;
        for (; length <= 4 && at + length <= m_native.size(); ++length) {
            const QByteArray piece = m_native.mid(at, length);
            const QString decoded = QString::fromUtf8(piece);
            // Counted in code points, since a character of four bytes takes two UTF-16 units.
            if (decoded.toUtf8() == piece && decoded.toUcs4().size() == 1)
                break;
        }
        // True only if the loop above stopped at a character; otherwise length is 5 or reaches
        // past the end.
        if (length <= 4 && at + length <= m_native.size()) {
            text += QString::fromUtf8(m_native.mid(at, length));
            at += length;
        } else {
            text += QChar(char16_t(kEscapedByte + uchar(m_native[at])));
            ++at;
        }
    }
    return text;
}

FilePath FilePath::fromEscapedText(const QString& text)
{
    QByteArray bytes;
    qsizetype runStart = 0;
    // k goes one past the end so that the text after the last escaped byte is added too.
    for (qsizetype k = 0; k <= text.size(); ++k) {
        if (k < text.size() && !IsEscapedByte(text, k))
            continue;
        bytes += QStringView(text).mid(runStart, k - runStart).toUtf8();
        if (k < text.size())
            bytes += char(text[k].unicode() - kEscapedByte);
        runStart = k + 1;
    }
    return FilePath(bytes);
}

QString FilePath::shown() const
{
    const QString text = escapedText();
    QString shown;
    shown.reserve(text.size());
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text[k];
        const char16_t u = c.unicode();
        if (IsEscapedByte(text, k))
            shown += QStringLiteral("\\x%1").arg(u - kEscapedByte, 2, 16, QLatin1Char('0'));
        else if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            shown += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

FilePath FilePath::folder() const
{
    const qsizetype slash = m_native.lastIndexOf('/');
    if (slash < 0)
        return FilePath(QByteArrayLiteral("."));
    return FilePath(slash == 0 ? QByteArrayLiteral("/") : m_native.left(slash));
}

QByteArray FilePath::fileName() const
{
    return m_native.mid(m_native.lastIndexOf('/') + 1);
}

FilePath FilePath::withExtension(const QByteArray& extension) const
{
    const QByteArray name = fileName();
    const qsizetype dot = name.lastIndexOf('.');
    // A dot that leads the name starts no extension: ".castle" becomes ".castle.tmx".
    const QByteArray base = dot > 0 ? name.left(dot) : name;
    const qsizetype slash = m_native.lastIndexOf('/');
    return FilePath(m_native.left(slash + 1) + base + '.' + extension);
}

FilePath FilePath::child(const QByteArray& name) const
{
    if (m_native.isEmpty() || m_native == ".")
        return FilePath(name);
    return FilePath(m_native.endsWith('/') ? m_native + name : m_native + '/' + name);
}
