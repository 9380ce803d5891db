// SPDX-License-Identifier: MIT
// The host's launch mode, the value "isInstLaunchICC": read once at start-up, trimmed, and
// taken exactly and case-sensitively ("01", "2.0" and " 2" before trimming's reach are
// nothing). It chooses where the installation source is and how the Next action installs.
#pragma once

#include <string_view>

namespace chromaset {

enum class LaunchMode {
    RecordSelection,                // "0": the source beside the program; the tree's choice
                                    // is written into the lists, nothing is copied
    RecordSelectionFromHostSource,  // "1": as "0", with the host's source folder
    InstallFromHostSource,          // "2": the host's source folder; what the tree or the
                                    // lists name is copied
    Unset,                          // missing or any other text: as "0", but the tree's
                                    // choice is copied
};

constexpr LaunchMode parseLaunchMode(std::string_view text) {
    if (text == "0") return LaunchMode::RecordSelection;
    if (text == "1") return LaunchMode::RecordSelectionFromHostSource;
    if (text == "2") return LaunchMode::InstallFromHostSource;
    return LaunchMode::Unset;
}

// "1" and "2" take the source folder from the host ("iccinstallerPath").
constexpr bool usesHostSource(LaunchMode mode) {
    return mode == LaunchMode::RecordSelectionFromHostSource ||
           mode == LaunchMode::InstallFromHostSource;
}

// "0" and "1" write the tree's choice into the lists instead of copying it.
constexpr bool recordsSelection(LaunchMode mode) {
    return mode == LaunchMode::RecordSelection || mode == LaunchMode::RecordSelectionFromHostSource;
}

}  // namespace chromaset
