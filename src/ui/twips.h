// SPDX-License-Identifier: MIT
// Twips to logical pixels and back: 15 twips make one logical pixel.
#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>
#include <cmath>

#include "core/ui/main_window_layout.h"

namespace chromaset {

inline constexpr double kTwipsPerPixel = 15.0;

inline int twipsToPixels(double twips) {
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

inline float pixelsToTwips(int pixels) {
    return static_cast<float>(pixels * kTwipsPerPixel);
}

inline QRect twipsToPixels(const TwipsRect& r) {
    return QRect(twipsToPixels(r.left), twipsToPixels(r.top), twipsToPixels(r.width),
                 twipsToPixels(r.height));
}

// Puts a control at a place given in twips, in its window's client coordinates.
inline void placeInTwips(QWidget* control, const TwipsRect& r) {
    control->setGeometry(twipsToPixels(r));
}

}  // namespace chromaset
