/*
 * Exercises the two readers that report to a callback: one the window a widget sits in, the other
 * the active undo stack of a group. Each test appends or counts the reports and compares them
 * after every step, so a repeated or missing report fails as much as a wrong one. The undo test
 * needs a platform that can expose a window.
 */
#include "WindowReader.h"
#include "WindowUndoManagerReader.h"

#include <QTest>
#include <QUndoGroup>
#include <QUndoStack>

#include <gmock/gmock.h>

TEST(WindowReader, reportsEachWindowItIsMovedIntoButNotItsRemoval)
{
    QList<QWidget *> found;
    QWidget first;
    QWidget second;
    auto *host = new QWidget(&first);
    auto *reader = new WindowReader([&](QWidget *window) { found.append(window); }, host);
    EXPECT_EQ(found, QList<QWidget *>{&first});

    host->setParent(&second);  // the host moves: the reader's own parent is unchanged
    reader->setParent(&second);
    EXPECT_EQ(found, (QList<QWidget *>{&first, &second}));

    // Without a parent the reader has no owner, so the test deletes it itself.
    reader->setParent(nullptr);
    EXPECT_EQ(found.size(), 2);
    delete reader;
}

TEST(WindowReader, aNewFoundIsCalledAtOnceOnlyInsideAWindow)
{
    QWidget window;
    int calls = 0;
    WindowReader loose([&](QWidget *) { ++calls; });
    EXPECT_EQ(calls, 0);
    loose.setFound([&](QWidget *) { ++calls; });
    EXPECT_EQ(calls, 0);

    QWidget *reported = nullptr;
    auto *inside = new WindowReader({}, &window);
    inside->setFound([&](QWidget *w) { reported = w; });
    EXPECT_EQ(reported, &window);
}

TEST(WindowUndoManagerReader, reportsOnAppearanceThenOnEveryChange)
{
    QUndoGroup group;
    QUndoStack first(&group);
    QUndoStack second(&group);
    group.setActiveStack(&first);

    // Declared after the group and stacks, the view is destroyed before them and takes its child
    // reader along.
    QWidget view;
    QList<QUndoStack *> found;
    new WindowUndoManagerReader(&view, &group, [&](QUndoStack *stack) { found.append(stack); });
    EXPECT_TRUE(found.isEmpty());  // nothing before the view comes on screen

    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(found, QList<QUndoStack *>{&first});

    group.setActiveStack(&first);  // the same one: no report
    group.setActiveStack(&second);
    group.setActiveStack(nullptr);
    EXPECT_EQ(found, (QList<QUndoStack *>{&first, &second, nullptr}));
}
