// SPDX-License-Identifier: MIT
// What a copy installs, apart from how: a plan is a sequence of items, each a folder whose
// plain files are copied (or one file), with the texts the progress window shows for it. The
// registry lists give one (registry_list_plan.h), the tree's selection another
// (selection_plan.h); the copy engine (copy_engine.h) carries any plan out and knows nothing of
// where it came from.
#pragma once

#include <optional>
#include <string>

namespace chromaset {

struct CopyItem {
    enum class Kind {
        // A folder installed whole: left alone when the destination folder exists already,
        // otherwise filled so that it carries its final name only once it is complete.
        newFolder,
        // The files of a folder copied into a destination folder that may exist, each one
        // replacing its old copy; nothing happens when the source folder does not exist.
        replacedFiles,
        // One file (`source`) copied into `destination`, which is created when missing; its
        // old copy there is replaced in one rename, so a failed copy leaves it whole. A failed
        // copy is logged and passed over. Nothing happens when the source is no plain file.
        singleFile,
    };

    Kind kind = Kind::newFolder;
    std::string source;        // the folder whose plain files are copied
    std::string destination;   // the folder they go into
    std::string announcement;  // shown as the item starts
    std::string labelPrefix;   // shown after each file, followed by the file's name
    // newFolder only: when the destination folder is installed already, the bar still
    // advances, by the number of files the folder holds, and shows the announcement.
    bool advanceWhenInstalled = false;
};

// A plan, produced item by item, so that a plan whose choice can change while the copy runs
// (a selection the user may still toggle) is asked for each item only as its turn comes.
// The engine walks the plan twice: once to count, once to copy; each walk starts with
// restart().
class CopyPlan {
  public:
    virtual ~CopyPlan() = default;
    // Begins a walk from the first item.
    virtual void restart() = 0;
    // The next item of the walk, or nothing at its end.
    virtual std::optional<CopyItem> next() = 0;
    // True when later items may differ from what an earlier look would have given: the
    // engine then takes each item with next() only when the user's side reaches it. It may
    // copy ahead into the items lookAhead() gives, and drops that work when next() turns out
    // to give something else.
    virtual bool choiceMayChange() const { return false; }
    // The item after the last one given or looked at, as the choice stands now, without
    // taking it: the next() calls that follow give the looked-at items again, as they then
    // stand. Nothing when the plan cannot tell, or at its end.
    virtual std::optional<CopyItem> lookAhead() { return std::nullopt; }
    // Forgets the items looked at: the next lookAhead() starts after the last item next()
    // gave.
    virtual void endLookAhead() {}
};

}  // namespace chromaset
