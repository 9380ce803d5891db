// SPDX-License-Identifier: MIT
// The busy cursor: animated cursors read from RIFF files whose frames are cursor files, the
// wait cursor when there is none, and its timer putting the cursor back.
#include "ui/tree/busy_cursor.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include "ui/tree/ani_cursor.h"

namespace chromaset {
namespace {

// Builds animated cursor files in memory and checks how they are parsed and how BusyCursor shows
// them. The helpers nest: little-endian numbers go into chunks, cursor files become the frame
// chunks, and aniFile wraps it all in one RIFF chunk. The parser tests take those bytes directly,
// and the last test writes them to disk first. BusyCursor works on the application-wide override
// cursor stack, so its tests must leave that stack empty for the next one.
QByteArray le32(quint32 value) {
    QByteArray out(4, '\0');
    qToLittleEndian(value, out.data());
    return out;
}

// The size field holds the body's length without the padding that keeps chunks on even offsets. A
// 5-byte body gives size 5 and 14 bytes in all: 4 + 4 + 5 + 1.
QByteArray chunk(const QByteArray& id, const QByteArray& body) {
    QByteArray out = id + le32(body.size()) + body;
    if (body.size() & 1) out += '\0';
    return out;
}

// A cursor file: an icon file of one 32 x 32 picture whose type says cursor and whose entry
// holds the hot spot.
QByteArray cursorFile(QRgb colour, int hotX, int hotY) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray ico;
    QBuffer buffer(&ico);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "ico"));
    // Qt writes an icon, type 1. The 6-byte file header is followed by the picture's entry, whose
    // words at offsets 4 and 6 hold planes and bit depth in an icon but the hot spot in a cursor,
    // so they are overwritten in place.
    ico[2] = 2;
    qToLittleEndian<quint16>(hotX, ico.data() + 6 + 4);
    qToLittleEndian<quint16>(hotY, ico.data() + 6 + 6);
    return ico;
}

QByteArray aniFile(bool withRates) {
    QByteArray header;
    // Two frames but three steps: the sequence below plays frames 0, 1, 0. The 6 is the default
    // rate, used when there is no rate chunk.
    for (quint32 v : {36u, 2u, 3u, 32u, 32u, 32u, 1u, 6u, 1u | 2u}) header += le32(v);
    QByteArray frames = "fram";
    frames += chunk("icon", cursorFile(qRgb(255, 0, 0), 3, 4));
    frames += chunk("icon", cursorFile(qRgb(0, 0, 255), 5, 6));
    QByteArray body = "ACON";
    body += chunk("anih", header);
    // Rates count sixtieths of a second, one for each step: 6, 12 and 3 become 100, 200 and 50
    // milliseconds.
    if (withRates) body += chunk("rate", le32(6) + le32(12) + le32(3));
    body += chunk("seq ", le32(0) + le32(1) + le32(0));
    body += chunk("LIST", frames);
    return chunk("RIFF", body);
}

TEST(AniCursor, ReadsFramesHotSpotsSequenceAndRates) {
    const std::optional<AniCursor> cursor = parseAniCursor(aniFile(true));
    ASSERT_TRUE(cursor);
    ASSERT_EQ(cursor->frames.size(), 2u);
    EXPECT_EQ(cursor->frames[1].pixel(10, 10), qRgb(0, 0, 255));
    EXPECT_EQ(cursor->hotSpots[0], QPoint(3, 4));
    EXPECT_EQ(cursor->hotSpots[1], QPoint(5, 6));
    ASSERT_EQ(cursor->steps.size(), 3u);
    EXPECT_EQ(cursor->steps[1].frame, 1);
    EXPECT_EQ(cursor->steps[0].milliseconds, 100);
    EXPECT_EQ(cursor->steps[1].milliseconds, 200);
    EXPECT_EQ(cursor->steps[2].milliseconds, 50);
    const std::optional<AniCursor> steady = parseAniCursor(aniFile(false));
    ASSERT_TRUE(steady);
    EXPECT_EQ(steady->steps[1].milliseconds, 100);  // the header's rate
}

TEST(AniCursor, RefusesWhatIsNoAnimatedCursor) {
    const QByteArray good = aniFile(true);
    QByteArray badFrame = good;
    // Skips the first icon chunk's id and size, 8 bytes, and spoils the start of its cursor file.
    // The second frame stays intact, so one unreadable frame is enough to refuse the whole file.
    badFrame.replace(badFrame.indexOf("icon") + 8, 4, QByteArray("\x01\x02\x03\x04", 4));
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("RIFF"), good.left(good.size() / 2), badFrame,
          QByteArray("RIFF\x04\0\0\0WAVE", 12), chunk("RIFF", "ACON")}) {
        EXPECT_FALSE(parseAniCursor(bytes)) << bytes.size();
    }
}

TEST(BusyCursor, ShowsTheWaitCursorWithoutAFileAndKeepsItInPlace) {
    BusyCursor busy;
    busy.begin("/nowhere/cursor.ani");
    EXPECT_FALSE(busy.animated());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(busy.timer().interval(), 50);
    EXPECT_TRUE(busy.timer().isActive());
    QGuiApplication::restoreOverrideCursor();  // taken away by someone else
    // The stack is again one deep, but with a foreign cursor. The timer has to replace that entry:
    // pushing a second one would let the arrow show again after end().
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor; }, 1000));
    busy.end();
    EXPECT_FALSE(busy.timer().isActive());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    QGuiApplication::restoreOverrideCursor();  // the other's cursor was replaced, not stacked
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(BusyCursor, AnimatesTheCursorFileAndRestoresTheCursorBefore) {
    QTemporaryDir folder;
    const QString path = folder.filePath("cursor.ani");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aniFile(true));
    file.close();
    BusyCursor busy;
    busy.begin(path);
    ASSERT_TRUE(busy.animated());
    const QCursor* shown = QGuiApplication::overrideCursor();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->shape(), Qt::BitmapCursor);
    EXPECT_EQ(shown->hotSpot(), QPoint(3, 4));
    // The hot spot tells the frames apart: (3, 4) is frame 0 and (5, 6) frame 1, due after the
    // first step's 100 milliseconds.
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return QGuiApplication::overrideCursor()->hotSpot() == QPoint(5, 6); }, 2000));
    busy.end();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace chromaset
