// SPDX-License-Identifier: MIT
// The main window's layout: its controls' design places and the rule that lays them out again
// whenever the window changes size. Everything is in twips, held as single-precision reals.
#pragma once

namespace chromaset {

struct TwipsRect {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;

    friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

// What the layout reads and moves. The window's width and height are its outer size.
struct MainWindowGeometry {
    float windowWidth = 0;
    float windowHeight = 0;
    TwipsRect tree;
    TwipsRect next;
    TwipsRect cancel;
    TwipsRect reset;
    TwipsRect sizeLabel;

    friend bool operator==(const MainWindowGeometry&, const MainWindowGeometry&) = default;
};

// The smallest outer size the layout allows.
inline constexpr float kMainWindowMinWidth = 7000;
inline constexpr float kMainWindowMinHeight = 5000;

// Design places of the controls that never move.
inline constexpr TwipsRect kInstructionDesign{120, 120, 5895, 255};
inline constexpr TwipsRect kWebsiteNoteDesign{120, 1200, 5895, 735};
inline constexpr TwipsRect kCertifiedNoteDesign{120, 480, 6015, 615};

// The window as designed, before any layout ran.
inline constexpr MainWindowGeometry kMainWindowDesign{
    6255,
    8310,
    {120, 2040, 5895, 5535},  // ModelTreeView
    {4800, 7680, 1200, 340},  // Next
    {3480, 7680, 1200, 340},  // Cancel
    {2160, 7680, 1200, 340},  // bReset
    {120, 7560, 2655, 375},   // lbSize
};

// Raises the window to its minimum size, lets the tree take the free space and puts the
// buttons in a row right-aligned under it, with the size label at the row's left. The gap
// between the buttons is measured from the current places before they move.
MainWindowGeometry layoutMainWindow(const MainWindowGeometry& current);

}  // namespace chromaset
