/*
 * Takes one gate through two overlapping requests; each step relies on the state left by the one
 * before.
 */
#include "ondevice_model/AIRequestGate.h"

#include <gtest/gtest.h>

TEST(AIRequestGate, newestRequestWins)
{
    AIRequestGate gate;
    EXPECT_FALSE(gate.isBusy());

    const QUuid first = gate.begin();
    const QUuid second = gate.begin();
    EXPECT_NE(first, second);
    EXPECT_FALSE(gate.isCurrent(first));
    EXPECT_TRUE(gate.isCurrent(second));

    // The superseded request finishing late leaves the newer one running.
    EXPECT_FALSE(gate.finish(first));
    EXPECT_TRUE(gate.isBusy());
    EXPECT_TRUE(gate.finish(second));
    EXPECT_FALSE(gate.isBusy());
    // The finish above cleared the identifier, so the same one is refused a second time.
    EXPECT_FALSE(gate.finish(second));
    EXPECT_EQ(gate, AIRequestGate());
}
