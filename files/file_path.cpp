// Paths as bytes.
#include "file_path.h"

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
