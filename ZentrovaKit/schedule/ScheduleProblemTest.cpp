/*
 * Checks the exact wording of the three messages and what makes two problems equal. The expected
 * sentences are written out in full, quotation marks included, so a change to the text or to the
 * brand name it begins with must be made here too.
 */
#include "schedule/ScheduleProblem.h"

#include <gtest/gtest.h>

TEST(ScheduleProblem, messages)
{
    EXPECT_EQ(ScheduleProblem::unsupported(QStringLiteral("every few days")).message(),
              QStringLiteral("Pellimore can’t schedule “every few days” (launchd has no such schedule). "
                             "Describe one it can, or set it below."));
    EXPECT_EQ(ScheduleProblem::impossibleDate(QStringLiteral("February 30")).message(),
              QStringLiteral("“February 30” isn’t a real date. Check the day and month, or set the date below."));
    EXPECT_EQ(ScheduleProblem::nothingFound().message(),
              QStringLiteral("No time, day or event found in that. Try “every weekday at 7:30” or “every 15 minutes”."));
}

TEST(ScheduleProblem, equalByKindAndText)
{
    EXPECT_EQ(ScheduleProblem::unsupported(QStringLiteral("twice")), ScheduleProblem::unsupported(QStringLiteral("twice")));
    EXPECT_NE(ScheduleProblem::unsupported(QStringLiteral("twice")), ScheduleProblem::unsupported(QStringLiteral("yearly")));
    // The same text under two kinds must differ, so equality cannot rest on the text alone.
    EXPECT_NE(ScheduleProblem::unsupported(QStringLiteral("x")), ScheduleProblem::impossibleDate(QStringLiteral("x")));
}
