/*
 * Checks LaunchState against a fake launchctl that returns canned output and records its calls.
 * The first test follows data from command to parsed table, with failing statuses mixed in. The
 * second fills the tables by hand, so it tests the lookups without any parsing.
 */
#include "launchd/FakeLaunchctl.h"
#include "launchd/LaunchState.h"

#include <gtest/gtest.h>

TEST(LaunchState, readRunsTheFourCommandsWhateverTheirStatus)
{
    FakeLaunchctl launchctl;
    launchctl.answer(u"list"_qs, {0, u"PID\tStatus\tLabel\n12\t0\tlocal.a\n"_qs});
    launchctl.answer(u"print"_qs, {1, u"services = {\n 0 1 com.apple.b\n}\n"_qs});
    // This one answer serves both print-disabled calls, which is why the two override tables must
    // come out equal at the end.
    launchctl.answer(u"print-disabled"_qs, {113, u"\"local.c\" => disabled\n"_qs});

    const LaunchState state = LaunchState::read(launchctl, 501);
    EXPECT_EQ(launchctl.calls(), (QList<QStringList>{
                                     {u"list"_qs},
                                     {u"print"_qs, u"system"_qs},
                                     {u"print-disabled"_qs, u"gui/501"_qs},
                                     {u"print-disabled"_qs, u"system"_qs},
                                 }));
    EXPECT_EQ(state.user, (QHash<QString, LoadedJob>{{u"local.a"_qs, {12, 0}}}));
    // The 0 in the process id column becomes an absent pid, while status 1 is kept.
    EXPECT_EQ(state.system, (QHash<QString, LoadedJob>{{u"com.apple.b"_qs, {std::nullopt, 1}}}));
    EXPECT_EQ(state.userDisabled, (QHash<QString, bool>{{u"local.c"_qs, true}}));
    EXPECT_EQ(state.systemDisabled, state.userDisabled);
}

TEST(LaunchState, looksOnlyInTheRequestedDomain)
{
    LaunchState state;
    state.user.insert(u"local.a"_qs, LoadedJob{7, 0});
    state.systemDisabled.insert(u"com.apple.b"_qs, false);

    EXPECT_EQ(state.loaded(u"local.a"_qs, false), (LoadedJob{7, 0}));
    EXPECT_EQ(state.loaded(u"local.a"_qs, true), std::nullopt);
    // A stored false must come back as an engaged optional, distinct from the nullopt of the other
    // domain.
    EXPECT_EQ(state.isDisabled(u"com.apple.b"_qs, true), false);
    EXPECT_EQ(state.isDisabled(u"com.apple.b"_qs, false), std::nullopt);
    EXPECT_EQ(LaunchState(), (LaunchState{}));
    EXPECT_TRUE(LaunchState().user.isEmpty());
}
