// Qt's plugin paths, set aside and put back.
#include "pluginpaths.h"

#include <QCoreApplication>

PluginPathsAside::PluginPathsAside() : m_paths(QCoreApplication::libraryPaths())
{
    QCoreApplication::setLibraryPaths({});
}

PluginPathsAside::~PluginPathsAside()
{
    restore();
}

void PluginPathsAside::restore()
{
    if (!m_aside)
        return;
    QCoreApplication::setLibraryPaths(m_paths);
    m_aside = false;
}
