// SPDX-License-Identifier: MIT
// ImageList1: the three check-state pictures "None", "Some" and "All", loaded from the
// bitmap resources NONE, SOME and ALL and shown by the tree in front of each node's label.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/tree/check_tree.h"

namespace chromaset {

class CheckStateImages {
  public:
    // The pictures in the order they were added: index 1 is the first.
    int count() const { return static_cast<int>(entries_.size()); }
    void add(const QString& key, const QImage& picture);
    void clear() { entries_.clear(); }
    // The picture of a key ("None", "Some", "All"); a null image when there is none.
    QImage picture(const QString& key) const;
    QImage picture(CheckState state) const;
    // The picture enlarged by whole device pixels for `devicePixelRatio` (no smoothing: each
    // pixel becomes a square of pixels), marked with that ratio for painting.
    QPixmap pixmapFor(CheckState state, qreal devicePixelRatio) const;
    // The whole number of device pixels each picture pixel takes at that ratio.
    static int pixelScale(qreal devicePixelRatio);

  private:
    struct Entry {
        QString key;
        QImage picture;
    };
    std::vector<Entry> entries_;
};

// The resource folder the pictures come from.
inline constexpr const char* kCheckBitmapFolder = ":/bitmaps";

// Loads NONE, SOME and ALL from `folder` (as bitmaps) and adds them with the keys "None",
// "Some" and "All", in that order. False at the first picture that cannot be read; those
// before it stay added.
bool loadCheckStateImages(CheckStateImages& images, const QString& folder = kCheckBitmapFolder);

// The message and title shown when the pictures cannot be loaded.
inline constexpr const char* kCheckBitmapsErrorText = "Error reading checkbox state bitmaps";
inline constexpr const char* kCheckBitmapsErrorTitle = "Error!";

}  // namespace chromaset
