// The line a screen reader speaks after an action whose outcome shows
// nowhere the focus is: a side taken, an undo, a mend, a recovery taken
// back. An object with no size in the window, of the notification role,
// whose name is the line; each say() is one change of it that the
// accessibility bridge forwards, the same line said twice included.
#pragma once

#include <QWidget>

class SpokenLine : public QWidget {
    Q_OBJECT

public:
    explicit SpokenLine(QWidget* owner);

    void say(const QString& line);
};
