// SPDX-License-Identifier: MIT
// The process's one handler of the signals to end: blocked first, taken once it stands.
#include "platform/signals/termination_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

namespace chromaset {
namespace {

// Checks how the signals to end are held back, made visible as a readable descriptor and then
// taken as a number. The tests raise real signals in their own process, so the handler must stand,
// or the signals be blocked, before each raise. The helper polls with a zero timeout and so
// reports the descriptor's state without waiting or consuming anything.
bool readable(int descriptor) {
    pollfd watched{descriptor, POLLIN, 0};
    return ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN) != 0;
}

class TerminationSignalsTest : public ::testing::Test {
  protected:
    // Signal handling belongs to the whole process, so it is undone here even when an assertion
    // ended the test early.
    void TearDown() override { removeTerminationHandler(); }
};

TEST_F(TerminationSignalsTest, ASignalWhileBlockedWaitsAndIsTakenOnceTheHandlerStands) {
    blockTerminationSignals();
    EXPECT_EQ(terminationSignals().descriptor, -1);
    EXPECT_EQ(takeTerminationSignal(), 0);
    // Blocked, it neither ends the process nor reaches a handler.
    ASSERT_EQ(::raise(SIGTERM), 0);
    // The pending SIGTERM has to be delivered by the time this returns, since the descriptor is
    // expected to be readable right after.
    ASSERT_TRUE(installTerminationHandler());
    const TerminationSignalSource source = terminationSignals();
    ASSERT_GE(source.descriptor, 0);
    ASSERT_NE(source.take, nullptr);
    EXPECT_TRUE(readable(source.descriptor));
    EXPECT_EQ(source.take(), SIGTERM);
    EXPECT_FALSE(readable(source.descriptor));
    EXPECT_EQ(source.take(), 0);
}

TEST_F(TerminationSignalsTest, EachSignalIsTakenOnceTheLastOfSeveralWins) {
    ASSERT_TRUE(installTerminationHandler());
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(terminationSignalName(number));
        ASSERT_EQ(::raise(number), 0);
        EXPECT_EQ(takeTerminationSignal(), number);
        EXPECT_EQ(takeTerminationSignal(), 0);
    }
    // Two signals before one take: the later SIGINT replaces SIGHUP.
    ASSERT_EQ(::raise(SIGHUP), 0);
    ASSERT_EQ(::raise(SIGINT), 0);
    EXPECT_EQ(takeTerminationSignal(), SIGINT);
    // Installing again keeps the one pipe.
    const int descriptor = terminationSignals().descriptor;
    ASSERT_TRUE(installTerminationHandler());
    EXPECT_EQ(terminationSignals().descriptor, descriptor);
}

TEST(TerminationSignalNames, NameTheThreeSignals) {
    EXPECT_STREQ(terminationSignalName(SIGINT), "SIGINT");
    EXPECT_STREQ(terminationSignalName(SIGTERM), "SIGTERM");
    EXPECT_STREQ(terminationSignalName(SIGHUP), "SIGHUP");
    EXPECT_STREQ(terminationSignalName(SIGUSR1), "another signal");
}

}  // namespace
}  // namespace chromaset
