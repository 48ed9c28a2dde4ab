/*
 * Pins the product names as literal text and checks that the lower-cased former names keep step
 * with the originals.
 */
#include "launchd/Brand.h"

#include <gtest/gtest.h>

TEST(Brand, names)
{
    EXPECT_EQ(Brand::name(), u"Pellimore");
    EXPECT_EQ(Brand::lowercaseName(), u"pellimore");
    EXPECT_EQ(Brand::agentName(), u"Pellimore Agent");
    EXPECT_EQ(Brand::formerNames(), QStringList{QStringLiteral("Zentrova")});
}

TEST(Brand, formerLowercaseNamesFollowFormerNames)
{
    const QStringList lowered = Brand::formerLowercaseNames();
    // Asserted first, because the loop indexes both lists with one counter.
    ASSERT_EQ(lowered.size(), Brand::formerNames().size());
    for (qsizetype i = 0; i < lowered.size(); ++i)
        EXPECT_EQ(lowered[i], Brand::formerNames()[i].toLower());
    EXPECT_EQ(lowered, QStringList{QStringLiteral("zentrova")});
}
