// The spoken line.
#include "spokenline.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

QAccessibleInterface* SpokenLineAccessible(const QString&, QObject* object)
{
    if (auto* line = qobject_cast<SpokenLine*>(object))
        return new QAccessibleWidget(line, QAccessible::Notification);
    return nullptr;
}

} // namespace

SpokenLine::SpokenLine(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("spokenLine"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Showing, so that a reader takes it for a live part of the window, and
    // no pixel of it.
    setGeometry(0, 0, 0, 0);
    static const bool accessible = (QAccessible::installFactory(SpokenLineAccessible), true);
    Q_UNUSED(accessible);
}

void SpokenLine::say(const QString& line)
{
    // A name set to what it is already is no change, and would be heard
    // nothing of: the same line again goes by an empty name.
    if (accessibleName() == line)
        setAccessibleName(QString());
    setAccessibleName(line);
}
