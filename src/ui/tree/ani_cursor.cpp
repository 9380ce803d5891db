// SPDX-License-Identifier: MIT
#include "ui/tree/ani_cursor.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace chromaset {
namespace {

// Little-endian numbers in the file; 0 past its end.
quint32 littleEndian(const QByteArray& bytes, qsizetype at, int length) {
    // A number that would run even one byte past the end reads as 0, not as a part of itself.
    if (at < 0 || at + length > bytes.size()) return 0;
    quint32 value = 0;
    // The highest byte comes first, so 2C 01 00 00 gives 0x12C, or 300. The unsigned cast keeps
    // bytes from 0x80 up from being sign-extended.
    for (int i = length - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    }
    return value;
}
quint32 dword(const QByteArray& bytes, qsizetype at) {
    return littleEndian(bytes, at, 4);
}
quint16 word(const QByteArray& bytes, qsizetype at) {
    return static_cast<quint16>(littleEndian(bytes, at, 2));
}

// One frame: an icon or cursor file. A cursor file differs from an icon file in its type
// (2) and in carrying the hot spot where an icon has planes and bit count; Qt reads it as
// an icon once the type says so.
bool readFrame(QByteArray file, AniCursor& cursor) {
    // 22 bytes hold the 6-byte file header and one 16-byte directory entry, so each fixed offset
    // used below exists.
    if (file.size() < 22 || word(file, 0) != 0) return false;
    const quint16 type = word(file, 2);
    if (type != 1 && type != 2) return false;
    QPoint hotSpot(0, 0);
    if (type == 2) {
        // Must be read before the lines below overwrite the same four bytes.
        hotSpot = QPoint(word(file, 6 + 4), word(file, 6 + 6));
        file[2] = 1;
        file[6 + 4] = 1;  // planes
        file[6 + 5] = 0;
        file[6 + 6] = 0;  // bit count: taken from the image's own header
        file[6 + 7] = 0;
    }
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    const QImage image = reader.read();
    if (image.isNull()) return false;
    // Both lists grow together, and only after the image decoded, so one index serves both.
    cursor.frames.push_back(image);
    cursor.hotSpots.push_back(hotSpot);
    return true;
}

}  // namespace

std::optional<AniCursor> parseAniCursor(const QByteArray& bytes) {
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "ACON") {
        return std::nullopt;
    }
    // The RIFF size counts from byte 8. The smaller end wins, so neither trailing bytes nor a size
    // beyond the data is followed.
    const qsizetype end = std::min<qsizetype>(bytes.size(), 8 + qsizetype(dword(bytes, 4)));
    AniCursor cursor;
    quint32 steps = 0;
    quint32 displayRate = 10;  // jiffies of 1/60 s
    std::vector<quint32> rates;
    std::vector<quint32> sequence;
    for (qsizetype at = 12; at + 8 <= end;) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = dword(bytes, at + 4);
        const qsizetype body = at + 8;
        if (size > end - body) return std::nullopt;
        if (id == "anih" && size >= 36) {
            steps = dword(bytes, body + 8);
            displayRate = dword(bytes, body + 28);
        } else if (id == "rate" || id == "seq ") {
            std::vector<quint32>& into = id == "rate" ? rates : sequence;
            for (qsizetype i = 0; i + 4 <= size; i += 4) into.push_back(dword(bytes, body + i));
        } else if (id == "LIST" && size >= 4 && bytes.mid(body, 4) == "fram") {
            for (qsizetype f = body + 4; f + 8 <= body + size;) {
                const qsizetype frameSize = dword(bytes, f + 4);
                if (frameSize > body + size - (f + 8)) return std::nullopt;
                // One unreadable frame rejects the whole cursor: steps name frames by position,
                // and skipping one would shift those after it.
                if (bytes.mid(f, 4) == "icon" && !readFrame(bytes.mid(f + 8, frameSize), cursor)) {
                    return std::nullopt;
                }
                f += 8 + frameSize + (frameSize & 1);
            }
        }
        // RIFF pads chunks to an even length: a body of 5 bytes takes 8 + 5 + 1 = 14.
        at = body + size + (size & 1);
    }
    if (cursor.frames.empty()) return std::nullopt;
    // An explicit sequence decides the number of steps, then the header's step count, then one
    // step per frame.
    const quint32 count = sequence.empty() ? (steps ? steps : quint32(cursor.frames.size()))
                                           : quint32(sequence.size());
    // The header's count can be any 32-bit number, so 4096 bounds the loop.
    for (quint32 s = 0; s < count && s < 4096; ++s) {
        const quint32 frame = sequence.empty() ? s : sequence[s];
        // A step naming no loaded frame is dropped, while `s` still advances, so later steps keep
        // their own rates.
        if (frame >= cursor.frames.size()) continue;
        const quint32 jiffies = s < rates.size() ? rates[s] : displayRate;
        // The default 10 jiffies give 10 * 1000 / 60 = 166 ms; 0 is raised to 1 ms.
        cursor.steps.push_back(
            {static_cast<int>(frame), std::max(1, static_cast<int>(jiffies * 1000 / 60))});
    }
    // Keeps the promise of at least one step; frame 0 exists, since an empty frame list has
    // already returned.
    if (cursor.steps.empty()) cursor.steps.push_back({0, 1000});
    return cursor;
}

std::optional<AniCursor> loadAniCursor(const QString& path) {
    QFile file(path);
    // The size is checked before the file is read into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 16 * 1024 * 1024) return std::nullopt;
    return parseAniCursor(file.readAll());
}

}  // namespace chromaset
