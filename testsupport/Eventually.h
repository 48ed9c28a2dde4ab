#pragma once
// Waits for something that the event loop brings about, then checks it as a GoogleTest assertion.
// Qt's QTRY_VERIFY and QTRY_COMPARE report to Qt's own test runner: under GoogleTest a failed one
// returns from the test in silence, so the test passes. These report the failure.
//
// Example:
//     ASSERT_EVENTUALLY(dialog->isVisible());
//     ASSERT_EVENTUALLY_EQ(model.rows().size(), 3);
//     ASSERT_EVENTUALLY_WITHIN(process.finished(), 30000);

#include <QTest>
#include <gtest/gtest.h>

/// Spins the event loop until `condition` holds or `milliseconds` pass, then asserts it.
#define ASSERT_EVENTUALLY_WITHIN(condition, milliseconds)                                            \
    ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(condition); }, milliseconds))         \
        << "still false after " << (milliseconds) << " ms: " #condition

#define ASSERT_EVENTUALLY(condition) ASSERT_EVENTUALLY_WITHIN(condition, 5000)

/// Spins the event loop until `actual` equals `expected` or `milliseconds` pass, then asserts
/// their equality, printing both when they differ.
#define ASSERT_EVENTUALLY_EQ_WITHIN(actual, expected, milliseconds)                                  \
    do {                                                                                              \
        (void)QTest::qWaitFor([&] { return static_cast<bool>((actual) == (expected)); }, milliseconds); \
        ASSERT_EQ(actual, expected) << "after waiting " << (milliseconds) << " ms";                  \
    } while (false)

#define ASSERT_EVENTUALLY_EQ(actual, expected) ASSERT_EVENTUALLY_EQ_WITHIN(actual, expected, 5000)
