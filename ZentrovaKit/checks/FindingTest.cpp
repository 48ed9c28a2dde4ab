/*
 * Pins the raw numbers and the order of the severities, and what makes two fixes equal.
 */
#include "checks/Finding.h"

#include <gtest/gtest.h>

TEST(Finding, severityRawValuesAndOrder)
{
    EXPECT_EQ(Finding::severityFromRaw(0), Finding::Severity::Problem);
    EXPECT_EQ(Finding::severityFromRaw(1), Finding::Severity::Warning);
    EXPECT_EQ(Finding::severityFromRaw(2), Finding::Severity::Note);
    EXPECT_EQ(Finding::severityFromRaw(3), Finding::Severity::Ok);
    // -1 and 4 are the nearest numbers outside 0 to 3, so they catch a bound that is off by one.
    EXPECT_EQ(Finding::severityFromRaw(-1), std::nullopt);
    EXPECT_EQ(Finding::severityFromRaw(4), std::nullopt);
    EXPECT_LT(Finding::Severity::Problem, Finding::Severity::Warning);
    EXPECT_LT(Finding::Severity::Warning, Finding::Severity::Note);
    EXPECT_LT(Finding::Severity::Note, Finding::Severity::Ok);
}

TEST(Finding, fixesCompareByCaseAndPath)
{
    EXPECT_EQ(Finding::Fix::makeExecutable(QStringLiteral("/a")), Finding::Fix::makeExecutable(QStringLiteral("/a")));
    // The kind is the same here, so the path has to take part in the comparison.
    EXPECT_NE(Finding::Fix::makeExecutable(QStringLiteral("/a")), Finding::Fix::makeExecutable(QStringLiteral("/b")));
    EXPECT_NE(Finding::Fix::load(), Finding::Fix::turnOn());
    EXPECT_EQ(Finding::Fix::startAgent(), Finding::Fix::startAgent());
}
