#pragma once
/// Reports the undo manager a view works with: once when the view comes on screen, and again
/// whenever it changes to a different one or to none afterwards (the first value is reported only
/// by the appearance).
///
/// Qt mapping: the environment's undo manager is the active stack of a QUndoGroup that the window
/// shares with its views (QUndoGroup::activeStack, none when no stack is active); coming on screen
/// is the view's QEvent::Show. The reader is a child of the view and ends with it.
///
/// Example:
///     new WindowUndoManagerReader(editor, &undoGroup, [&](QUndoStack *stack) { undoAction->setEnabled(stack); });

#include <QObject>
#include <QPointer>
#include <QUndoGroup>
#include <QUndoStack>

#include <functional>

class QWidget;

class WindowUndoManagerReader final : public QObject
{
    Q_OBJECT
public:
    using Found = std::function<void(QUndoStack *undoManager)>;

    WindowUndoManagerReader(QWidget *view, QUndoGroup *group, Found found);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QUndoGroup> m_group;
    Found m_found;
};
