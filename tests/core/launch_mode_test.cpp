// SPDX-License-Identifier: MIT
// The launch mode's text, taken exactly: only "0", "1" and "2" mean anything.
#include "core/startup/launch_mode.h"

#include <gtest/gtest.h>

namespace chromaset {
namespace {

TEST(LaunchModeText, OnlyTheExactTextsCount) {
    struct Case {
        std::string_view text;
        LaunchMode mode;
        bool hostSource;
        bool records;
    };
    const Case cases[] = {
        {"0", LaunchMode::RecordSelection, false, true},
        {"1", LaunchMode::RecordSelectionFromHostSource, true, true},
        {"2", LaunchMode::InstallFromHostSource, true, false},
        {"-1", LaunchMode::Unset, false, false},  // the value is missing
        {"", LaunchMode::Unset, false, false},
        {"01", LaunchMode::Unset, false, false},
        {"2.0", LaunchMode::Unset, false, false},
        {" 2", LaunchMode::Unset, false, false},  // start-up trims before it parses
        {"3", LaunchMode::Unset, false, false},
    };
    for (const Case& c : cases) {
        const LaunchMode mode = parseLaunchMode(c.text);
        EXPECT_EQ(mode, c.mode) << '"' << c.text << '"';
        EXPECT_EQ(usesHostSource(mode), c.hostSource) << '"' << c.text << '"';
        EXPECT_EQ(recordsSelection(mode), c.records) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace chromaset
