// SPDX-License-Identifier: MIT
// The busy cursor while the model tree is built: the animated "cursor.ani" from the
// program's folder when it can be read, else the platform's wait cursor. It is set for the
// whole application (message boxes shown meanwhile keep it), and its timer puts it back every
// 50 ms when something else has replaced it, and steps its animation.
#pragma once

#include <QCursor>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>
#include <vector>

#include "ui/tree/ani_cursor.h"

namespace chromaset {

class BusyCursor : public QObject {
    Q_OBJECT

  public:
    explicit BusyCursor(QObject* parent = nullptr);
    ~BusyCursor() override;

    // Loads `aniPath` (when it can be read) and shows the busy cursor.
    void begin(const QString& aniPath);
    // Takes the busy cursor back; the cursor before it shows again.
    void end();

    bool active() const { return active_; }
    bool animated() const { return !cursors_.empty(); }
    QTimer& timer() { return timer_; }
    // The cursor that shows now.
    QCursor current() const;

  private:
    void tick();
    bool isOurs(const QCursor& cursor) const;

    QTimer timer_;
    std::vector<QCursor> cursors_;  // one per step of the animation
    std::vector<int> stepMilliseconds_;
    size_t step_ = 0;
    QElapsedTimer stepClock_;
    bool active_ = false;
    int pushes_ = 0;  // 1 while the override cursor this object set is in place
};

}  // namespace chromaset
