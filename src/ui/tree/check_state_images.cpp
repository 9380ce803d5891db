// SPDX-License-Identifier: MIT
#include "ui/tree/check_state_images.h"

#include <QFile>
#include <QImageReader>
#include <cmath>

// The pictures are compiled into this static library; a program that links it must register
// them before the first look (Q_INIT_RESOURCE cannot stand inside a namespace).
static void registerCheckBitmaps() {
    Q_INIT_RESOURCE(check_states);
}

namespace chromaset {

void CheckStateImages::add(const QString& key, const QImage& picture) {
    entries_.push_back({key, picture});
}

QImage CheckStateImages::picture(const QString& key) const {
    // The first match wins, so a key added twice keeps showing its earlier picture.
    for (const Entry& entry : entries_) {
        if (entry.key == key) return entry.picture;
    }
    return {};
}

QImage CheckStateImages::picture(CheckState state) const {
    const std::string_view key = pictureKeyOf(state);
    return picture(QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size())));
}

int CheckStateImages::pixelScale(qreal devicePixelRatio) {
    // 1.25 gives 1 and 1.5 gives 2. A ratio below 0.5 would round to 0 and leave an empty picture,
    // hence the minimum.
    return std::max(1, static_cast<int>(std::lround(devicePixelRatio)));
}

QPixmap CheckStateImages::pixmapFor(CheckState state, qreal devicePixelRatio) const {
    const QImage image = picture(state);
    if (image.isNull()) return {};
    const int scale = pixelScale(devicePixelRatio);
    QPixmap pixmap = QPixmap::fromImage(
        image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    // Painting divides by this ratio: at 1.5 a 14-pixel picture, enlarged to 28, covers 18.67
    // logical pixels, so one pixmap pixel meets one device pixel.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

bool loadCheckStateImages(CheckStateImages& images, const QString& folder) {
    // A local static runs its initializer once, at the first call, and here before a reader opens
    // a resource path.
    static const bool registered = (registerCheckBitmaps(), true);
    (void)registered;
    static const char* const kNames[][2] = {{"NONE", "None"}, {"SOME", "Some"}, {"ALL", "All"}};
    for (const auto& [resource, key] : kNames) {
        QImageReader reader(folder + "/" + resource + ".bmp", "bmp");
        const QImage picture = reader.read();
        if (picture.isNull()) return false;
        // Pictures are appended, so a second load into the same set doubles the entries unless it
        // is cleared first.
        images.add(QString::fromLatin1(key), picture);
    }
    return true;
}

}  // namespace chromaset
