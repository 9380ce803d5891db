// The check-state pictures: read from the bitmap resources, pixel for pixel as drawn, in the
// 16-colour palette; a picture that cannot be read stops the loading there; enlarged by
// whole pixels only.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <set>
#include <utility>

#include "ui/tree/check_state_images.h"

namespace chromaset {
namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kDarkGrey = qRgb(128, 128, 128);
const QRgb kSilver = qRgb(192, 192, 192);
const QRgb kBlack = qRgb(0, 0, 0);

bool onTick(int row, int column) {
    static const std::set<std::pair<int, int>> tick = {
        {3, 10}, {4, 9}, {4, 10}, {5, 8}, {5, 9}, {5, 10}, {6, 3}, {6, 7},
        {6, 8},  {6, 9}, {7, 3},  {7, 4}, {7, 6}, {7, 7},  {7, 8}, {8, 3},
        {8, 4},  {8, 5}, {8, 6},  {8, 7}, {9, 4}, {9, 5},  {9, 6}, {10, 5}};
    return tick.contains({row, column});
}

QRgb expectedPixel(const QString& key, int row, int column) {
    const auto ring = [&](int r) {
        return ((row == r || row == 13 - r) && column >= r && column <= 13 - r) ||
               ((column == r || column == 13 - r) && row >= r && row <= 13 - r);
    };
    if (ring(0)) return kWhite;
    if (ring(1)) return kDarkGrey;
    if (key == "None") return kWhite;
    if (key == "All") return onTick(row, column) ? kBlack : kWhite;
    return onTick(row, column) ? kDarkGrey : kSilver;
}

TEST(CheckPictures, AreLoadedInOrderAndDrawnAsDescribed) {
    CheckStateImages images;
    ASSERT_TRUE(loadCheckStateImages(images));
    ASSERT_EQ(images.count(), 3);
    const QVector<QRgb> standard = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    for (const QString key : {"None", "Some", "All"}) {
        SCOPED_TRACE(key.toStdString());
        const QImage picture = images.picture(key);
        ASSERT_EQ(picture.size(), QSize(14, 14));
        EXPECT_EQ(picture.colorTable(), standard);
        for (int row = 0; row < 14; ++row) {
            for (int column = 0; column < 14; ++column) {
                EXPECT_EQ(picture.pixel(column, row), expectedPixel(key, row, column))
                    << "row " << row << " column " << column;
            }
        }
    }
    EXPECT_TRUE(images.picture("Other").isNull());
}

TEST(CheckPictures, StopAtTheFirstPictureThatCannotBeRead) {
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(":/bitmaps/NONE.bmp", folder.filePath("NONE.bmp")));
    ASSERT_TRUE(QFile::copy(":/bitmaps/ALL.bmp", folder.filePath("ALL.bmp")));
    const struct {
        const char* name;
        std::function<void()> damage;
        int added;
    } cases[] = {
        {"SOME missing", [] {}, 1},
        {"SOME not a bitmap",
         [&] {
             QFile some(folder.filePath("SOME.bmp"));
             ASSERT_TRUE(some.open(QIODevice::WriteOnly));
             some.write("BM but nothing else");
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        CheckStateImages images;
        EXPECT_FALSE(loadCheckStateImages(images, folder.path()));
        EXPECT_EQ(images.count(), c.added);
        EXPECT_FALSE(images.picture("None").isNull());
    }
    CheckStateImages none;
    EXPECT_FALSE(loadCheckStateImages(none, folder.filePath("nowhere")));
    EXPECT_EQ(none.count(), 0);
}

TEST(CheckPictures, GrowByWholePixelsWithoutSmoothing) {
    CheckStateImages images;
    ASSERT_TRUE(loadCheckStateImages(images));
    const QImage original = images.picture(CheckState::All);
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(ratio);
        const int scale = CheckStateImages::pixelScale(ratio);
        const QImage grown = images.pixmapFor(CheckState::All, ratio).toImage();
        ASSERT_EQ(grown.size(), QSize(14 * scale, 14 * scale));
        for (int y = 0; y < grown.height(); ++y) {
            for (int x = 0; x < grown.width(); ++x) {
                ASSERT_EQ(grown.pixel(x, y), original.pixel(x / scale, y / scale));
            }
        }
    }
    EXPECT_EQ(CheckStateImages::pixelScale(1.25), 1);
    EXPECT_EQ(CheckStateImages::pixelScale(1.5), 2);
}

}  // namespace
}  // namespace chromaset
