// SPDX-License-Identifier: MIT
// Animated cursors in the RIFF "ACON" form: an "anih" header, optional "rate" and "seq "
// chunks, and a "fram" list whose "icon" chunks are each an icon or cursor file.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>
#include <optional>
#include <vector>

namespace chromaset {

struct AniCursor {
    struct Step {
        int frame = 0;         // index into frames
        int milliseconds = 0;  // how long the step shows
    };
    std::vector<QImage> frames;
    std::vector<QPoint> hotSpots;  // one per frame
    std::vector<Step> steps;       // the order frames show in, at least one
};

// The cursor in `bytes`; nothing when they are not a readable animated cursor.
std::optional<AniCursor> parseAniCursor(const QByteArray& bytes);
std::optional<AniCursor> loadAniCursor(const QString& path);

}  // namespace chromaset
