// Qt asks every installed image plugin about a picture before it uses its own
// reader, loading each plugin (GIF, ICO, JPEG with libjpeg), even for the PNG
// and BMP files that Qt Gui reads and writes itself. A program that reads and
// writes only those sets the plugin paths aside while it does, and puts them
// back when it is done, so that anything later finds every plugin.
#pragma once

#include <QStringList>

class PluginPathsAside {
public:
    PluginPathsAside();   // sets them aside
    ~PluginPathsAside();  // puts them back, unless restore() did
    PluginPathsAside(const PluginPathsAside&) = delete;
    PluginPathsAside& operator=(const PluginPathsAside&) = delete;

    void restore();

private:
    QStringList m_paths;
    bool m_aside = true;
};
