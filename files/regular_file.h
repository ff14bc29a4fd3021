// Maps and tile sheets are regular files. A named pipe would block the
// program until something writes to it, a device would be read without end
// or replaced by a save, so anything else is refused with a message that says
// what it is. Links are followed.
#pragma once

#include "result.h"

#include <QFile>
#include <QString>

// Opens path read-only into file when it is a regular file; never blocks.
// The failure's message is the reason alone ("it is a named pipe (FIFO), not
// a regular file"); the caller names the file.
Result OpenRegularFile(QFile& file, const QString& path);

// Whether a save may replace what stands at path: nothing, or a regular file.
Result CheckSaveTarget(const QString& path);
