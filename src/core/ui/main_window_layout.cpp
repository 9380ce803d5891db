// SPDX-License-Identifier: MIT
#include "core/ui/main_window_layout.h"

#include <cmath>

namespace chromaset {

// Works on a copy in dependent steps: the window's minimum size, then the tree from the window,
// then the button row from the tree. From the design places, width 6255 becomes 7000, the tree
// 6730 wide and the row's right edge 6850. The gap of 120 puts Next at 5650, Cancel at 4330 and
// Reset at 3010.
MainWindowGeometry layoutMainWindow(const MainWindowGeometry& current) {
    MainWindowGeometry g = current;
    if (g.windowHeight < kMainWindowMinHeight) g.windowHeight = kMainWindowMinHeight;
    if (g.windowWidth < kMainWindowMinWidth) g.windowWidth = kMainWindowMinWidth;

    g.tree.width = g.windowWidth - 2 * g.tree.left - 30;
    g.tree.height = g.windowHeight - g.tree.top - 1245;

    // Rounded to the even neighbour on a half, as a whole-number conversion does.
    const float gap = std::nearbyint(g.next.left - (g.cancel.left + g.cancel.width));
    const float rowTop = g.tree.top + g.tree.height + 225;
    const float rowRight = g.tree.left + g.tree.width;

    g.next.top = rowTop;
    g.next.left = rowRight - g.next.width;
    g.cancel.top = rowTop;
    g.cancel.left = rowRight - g.next.width - g.cancel.width - gap;
    g.reset.top = g.cancel.top;
    g.reset.left = rowRight - g.next.width - g.cancel.width - g.reset.width - 2 * gap;
    g.sizeLabel.top = g.next.top;
    g.sizeLabel.left = g.tree.left;
    return g;
}

}  // namespace chromaset
