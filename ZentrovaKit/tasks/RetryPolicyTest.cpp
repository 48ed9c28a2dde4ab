/*
 * Pins the two limits and the wording for zero, negative, single and larger counts.
 */
#include "tasks/RetryPolicy.h"

#include <gtest/gtest.h>

TEST(RetryPolicy, summary)
{
    EXPECT_EQ(RetryPolicy::maxCount, 10);
    EXPECT_EQ(RetryPolicy::maxDelaySeconds, 86400);
    EXPECT_EQ((RetryPolicy{0, 60}).summary(), std::nullopt);
    EXPECT_EQ((RetryPolicy{-3, 60}).summary(), std::nullopt);
    // One try takes the singular, and 90 seconds is split into two units: 60 + 30.
    EXPECT_EQ((RetryPolicy{1, 90}).summary(), u"If it fails, try again up to 1 time, 1 min 30 s apart");
    EXPECT_EQ((RetryPolicy{3, 300}).summary(), u"If it fails, try again up to 3 times, 5 min apart");
    // Not capped here: the validation keeps the count in range.
    EXPECT_EQ((RetryPolicy{25, 7200}).summary(), u"If it fails, try again up to 25 times, 2 h apart");
}
