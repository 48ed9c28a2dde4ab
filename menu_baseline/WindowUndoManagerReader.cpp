/*
 * Hands the group's active stack to one callback by two routes: an event filter on the view's Show
 * event and the group's change signal.
 */
#include "WindowUndoManagerReader.h"

#include <QEvent>
#include <QUndoGroup>
#include <QWidget>

WindowUndoManagerReader::WindowUndoManagerReader(QWidget *view, QUndoGroup *group, Found found)
    : QObject(view), m_group(group), m_found(std::move(found))
{
    view->installEventFilter(this);
    // QUndoGroup signals only real changes, which is exactly when the reader reports again.
    connect(group, &QUndoGroup::activeStackChanged, this, [this](QUndoStack *stack) { m_found(stack); });
}

bool WindowUndoManagerReader::eventFilter(QObject *watched, QEvent *event)
{
    // The QPointer is null once the group is destroyed, and nullptr is reported then.
    if (event->type() == QEvent::Show && watched == parent())
        m_found(m_group ? m_group->activeStack() : nullptr);
    return QObject::eventFilter(watched, event);
}
