// SPDX-License-Identifier: MIT
#include "ui/tree/busy_cursor.h"

#include <QGuiApplication>
#include <QPixmap>

namespace chromaset {

// Turns an animation's steps into ready cursors once, then lets a repeating timer both advance
// them and keep the application's override cursor in place. The cursor and duration lists are
// filled together and share `step_` as their index; while they are empty, the wait cursor stands
// in. begin() ends an earlier run first and the destructor ends the last, so overrides do not pile
// up. The timer works only while an event loop runs.
BusyCursor::BusyCursor(QObject* parent) : QObject(parent) {
    timer_.setObjectName("Timer1");
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, &BusyCursor::tick);
}

BusyCursor::~BusyCursor() {
    end();
}

QCursor BusyCursor::current() const {
    return cursors_.empty() ? QCursor(Qt::WaitCursor) : cursors_[step_];
}

void BusyCursor::begin(const QString& aniPath) {
    end();
    timer_.stop();
    timer_.setInterval(50);
    cursors_.clear();
    stepMilliseconds_.clear();
    step_ = 0;
    if (const std::optional<AniCursor> ani = loadAniCursor(aniPath)) {
        for (const AniCursor::Step& s : ani->steps) {
            const QPoint hot = ani->hotSpots[s.frame];
            cursors_.emplace_back(QPixmap::fromImage(ani->frames[s.frame]), hot.x(), hot.y());
            stepMilliseconds_.push_back(s.milliseconds);
        }
    }
    QGuiApplication::setOverrideCursor(current());
    pushes_ = 1;
    active_ = true;
    stepClock_.start();
    timer_.start();
}

void BusyCursor::end() {
    timer_.stop();
    // With nothing pushed this does nothing, so end() may be called twice or without begin().
    for (; pushes_ > 0; --pushes_) QGuiApplication::restoreOverrideCursor();
    active_ = false;
}

bool BusyCursor::isOurs(const QCursor& cursor) const {
    if (cursors_.empty()) return cursor.shape() == Qt::WaitCursor;
    if (cursor.shape() != Qt::BitmapCursor) return false;
    // Bitmap cursors all have the same shape, so the pixmap's cache key, which its copies share,
    // tells them apart.
    const qint64 key = cursor.pixmap().cacheKey();
    for (const QCursor& ours : cursors_) {
        if (ours.pixmap().cacheKey() == key) return true;
    }
    return false;
}

void BusyCursor::tick() {
    if (!active_) return;
    bool stepped = false;
    // At most one step per tick, so a late tick delays the animation and skips nothing. With ticks
    // every 50 ms, a 166 ms step shows for about 200 ms.
    if (cursors_.size() > 1 && stepClock_.elapsed() >= stepMilliseconds_[step_]) {
        step_ = (step_ + 1) % cursors_.size();
        stepClock_.restart();
        stepped = true;
    }
    const QCursor* shown = QGuiApplication::overrideCursor();
    if (!shown) {
        // Ours was taken back by someone else: set it again.
        QGuiApplication::setOverrideCursor(current());
        // Set, not added to: the earlier push is already off the stack, and end() must restore
        // just this one.
        pushes_ = 1;
    } else if (!isOurs(*shown) || stepped) {
        // Another cursor took its place (or the animation moved on): there is one current
        // cursor, and it is ours again.
        QGuiApplication::changeOverrideCursor(current());
    }
}

}  // namespace chromaset
