// SPDX-License-Identifier: MIT
// The check-state pictures: read from the bitmap resources, pixel for pixel as drawn, in the
// 16-colour palette; a picture that cannot be read stops the loading there; enlarged by
// whole pixels only.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <functional>
#include <set>
#include <utility>

#include "ui/tree/check_picture_delegate.h"
#include "ui/tree/check_state_images.h"
#include "ui/tree/check_tree_model.h"

namespace chromaset {
namespace {

// Checks the three 14 x 14 check-state pictures from loading to painting. expectedPixel describes
// each picture by rule, as two square rings round a plain or ticked middle, and the first test
// compares the loaded images with it. The later tests take a loaded picture as the reference and
// check that pixmapFor and the delegate turn each of its pixels into a square block. Both use the
// block size that pixelScale gives for a screen ratio.
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kDarkGrey = qRgb(128, 128, 128);
const QRgb kSilver = qRgb(192, 192, 192);
const QRgb kBlack = qRgb(0, 0, 0);

// The tick's 24 pixels as (row, column) pairs, all inside the rings. The set is static because
// this is asked once for nearly every inner pixel of two pictures.
bool onTick(int row, int column) {
    static const std::set<std::pair<int, int>> tick = {
        {3, 10}, {4, 9}, {4, 10}, {5, 8}, {5, 9}, {5, 10}, {6, 3}, {6, 7},
        {6, 8},  {6, 9}, {7, 3},  {7, 4}, {7, 6}, {7, 7},  {7, 8}, {8, 3},
        {8, 4},  {8, 5}, {8, 6},  {8, 7}, {9, 4}, {9, 5},  {9, 6}, {10, 5}};
    return tick.contains({row, column});
}

QRgb expectedPixel(const QString& key, int row, int column) {
    // The square outline r pixels in from the edge; 13 - r is the opposite side of a 14-pixel
    // picture. Ring 1 covers rows and columns 1 and 12, so row 1, column 5 is on it, while row 1,
    // column 0 belongs to ring 0.
    const auto ring = [&](int r) {
        return ((row == r || row == 13 - r) && column >= r && column <= 13 - r) ||
               ((column == r || column == 13 - r) && row >= r && row <= 13 - r);
    };
    if (ring(0)) return kWhite;
    if (ring(1)) return kDarkGrey;
    if (key == "None") return kWhite;
    if (key == "All") return onTick(row, column) ? kBlack : kWhite;
    // What is left is "Some": the same tick as "All", but grey on silver.
    return onTick(row, column) ? kDarkGrey : kSilver;
}

TEST(CheckPictures, AreLoadedInOrderAndDrawnAsDescribed) {
    CheckStateImages images;
    ASSERT_TRUE(loadCheckStateImages(images));
    ASSERT_EQ(images.count(), 3);
    // The order matters as well as the colours, since the picture's whole colour table is compared
    // with this list.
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
                // QImage takes x before y, so the column comes first here, while expectedPixel
                // takes the row first.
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
        // The cases share one folder and build on each other: SOME.bmp is absent in the first and
        // unreadable in the second. ALL.bmp is there both times, so a count of 1 shows that
        // loading stopped after NONE and did not skip ahead to ALL.
        int added;
    } cases[] = {
        {"SOME missing", [] {}, 1},
        {"SOME not a bitmap",
         [&] {
             // The file closes when the lambda returns, so the bytes are on disk before the
             // loading starts.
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
                // Whole-number division maps each block back to its source: at scale 2, x = 4 and
                // x = 5 both come from pixel 2. Smoothing would give mixed colours at the block
                // edges.
                ASSERT_EQ(grown.pixel(x, y), original.pixel(x / scale, y / scale));
            }
        }
    }
    // The loop takes its scale from the same function as the code under test, so these two lines
    // pin the rounding itself: 1.25 goes down to 1 and 1.5 up to 2.
    EXPECT_EQ(CheckStateImages::pixelScale(1.25), 1);
    EXPECT_EQ(CheckStateImages::pixelScale(1.5), 2);
}

}  // namespace
}  // namespace chromaset

namespace chromaset {
namespace {

// The delegate painting one node into a high-density pixmap: the picture lands on whole
// device pixels, each picture pixel a square block of the same colour.
TEST(CheckPictures, PaintSharpOnHighDensityScreens) {
    CheckTree tree;
    const NodeId node = tree.addNode(kNoNode, "root", "Printers");
    tree.setState(node, CheckState::All);
    CheckTreeModel model(tree);
    CheckStateImages images;
    ASSERT_TRUE(loadCheckStateImages(images));
    CheckPictureDelegate delegate(images, nullptr);
    const QImage original = images.picture(CheckState::All);
    for (const qreal ratio : {2.0, 3.0, 1.5}) {
        SCOPED_TRACE(ratio);
        // The canvas has device pixels, 300 x 60 at ratio 1.5, but once the ratio is set the
        // painter works in logical units, so the item's rectangle stays 200 x 40.
        QPixmap canvas(QSize(200, 40) * ratio);
        canvas.setDevicePixelRatio(ratio);
        canvas.fill(Qt::magenta);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 200, 40);
        option.state = QStyle::State_Enabled;
        option.features = QStyleOptionViewItem::HasDisplay;
        {
            // The painter must be destroyed, and so finished, before the canvas is read; the inner
            // block sees to that.
            QPainter painter(&canvas);
            delegate.paint(&painter, option, model.indexOf(node));
        }
        const QImage painted = canvas.toImage();
        // The picture's top-left corner: white, with the grey ring one picture pixel inside.
        const int scale = CheckStateImages::pixelScale(ratio);
        // The picture is searched for instead of computing its place, so the test does not depend
        // on the style's margins. A negative x means not found.
        QPoint corner(-1, -1);
        for (int y = 0; y + scale < painted.height() && corner.x() < 0; ++y) {
            for (int x = 0; x + scale < painted.width(); ++x) {
                // White at the start, still white at the end of the first block, and grey one step
                // further. At scale 2 that is (0, 0) and (1, 1) white and (2, 2) grey, counted
                // from the corner, so the first block has its full size.
                if (painted.pixel(x, y) == qRgb(255, 255, 255) &&
                    painted.pixel(x + scale, y + scale) == qRgb(128, 128, 128) &&
                    painted.pixel(x + scale - 1, y + scale - 1) == qRgb(255, 255, 255)) {
                    corner = QPoint(x, y);
                    break;
                }
            }
        }
        ASSERT_GE(corner.x(), 0);
        for (int y = 0; y < 14 * scale; ++y) {
            for (int x = 0; x < 14 * scale; ++x) {
                ASSERT_EQ(painted.pixel(corner + QPoint(x, y)),
                          original.pixel(x / scale, y / scale))
                    << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace chromaset
