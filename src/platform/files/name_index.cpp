// SPDX-License-Identifier: MIT
// Looking a name up without regard to case in a folder of tens of thousands of entries,
// without listing the folder again for every name. A folder is listed once, at the first
// lookup in it, into an index of its names by their fold; from then on the kernel's change
// notifications (inotify) keep that index current, for this process's own creates, renames
// and removals and for any other process's alike. Each lookup reads the notifications that
// arrived since the last one, so it sees every change that was complete before it began, as
// a fresh listing would.
//
// What the index cannot vouch for is looked up on the disk: a folder that cannot be watched
// (no inotify, a relative path, no watch left) is scanned as before; the folder's identity
// is checked at each lookup, so a folder replaced under the same path is listed anew; a name
// the index gives is checked with lstat, and a name that has gone makes the folder scanned
// and listed anew. A lost notification (the kernel's queue overflowed) drops every index.
#include <dirent.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/files/posix_paths.h"

namespace chromaset::posix {
namespace {

// Folders indexed at once; past this every index goes and the folders are listed again as
// they are next asked about. A run writes into a handful of folders.
constexpr size_t kMaxIndexedFolders = 256;

constexpr uint32_t kWatchedChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

class NameIndex {
  public:
    // Made once and never destroyed, so that a thread still looking up names while the
    // process exits finds it whole.
    static NameIndex& instance() {
        static NameIndex* index = new NameIndex;
        return *index;
    }

    NameIndex(const NameIndex&) = delete;
    NameIndex& operator=(const NameIndex&) = delete;

    std::optional<std::string> find(const std::string& folder, std::string_view name) {
        // A child of fork shares the notifications with its parent: reading them would take
        // them from the parent, and the lock may have been held by a thread the child lacks.
        if (forkedChild) return scanForCaseVariant(folder, name);
        std::lock_guard lock(mutex_);
        if (notifications_ < 0 || folder.empty() || folder.front() != '/') {
            return scanForCaseVariant(folder, name);
        }
        const std::string key = keyOf(folder);
        struct stat st;
        if (::stat(key.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
        readNotifications();
        auto it = folders_.find(key);
        if (it != folders_.end() &&
            (it->second.device != st.st_dev || it->second.inode != st.st_ino)) {
            forget(it);
            it = folders_.end();
        }
        if (it == folders_.end()) {
            it = index(key);
            if (it == folders_.end()) return scanForCaseVariant(folder, name);
        }
        const auto names = it->second.names.find(foldedName(name));
        if (names == it->second.names.end()) return std::nullopt;
        const std::string best = *names->second.begin();
        if (entryExists(joinPath(key, best))) return best;
        // Gone before its notification was read: the disk answers, and the folder is
        // listed anew at the next lookup.
        forget(it);
        return scanForCaseVariant(folder, name);
    }

  private:
    struct Folder {
        int watch = -1;
        dev_t device = 0;
        ino_t inode = 0;
        // Each fold, with the names that have it (usually one).
        std::unordered_map<std::string, std::set<std::string>> names;
    };
    using Folders = std::unordered_map<std::string, Folder>;

    NameIndex() : notifications_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ::pthread_atfork(nullptr, nullptr, [] { forkedChild = true; });
    }

    static std::string keyOf(const std::string& folder) {
        std::string key = folder;
        while (key.size() > 1 && key.back() == '/') key.pop_back();
        return key;
    }

    void add(Folder& folder, std::string_view name) {
        folder.names[foldedName(name)].emplace(name);
    }

    void remove(Folder& folder, std::string_view name) {
        const auto it = folder.names.find(foldedName(name));
        if (it == folder.names.end()) return;
        it->second.erase(std::string(name));
        if (it->second.empty()) folder.names.erase(it);
    }

    // Watches and lists `key`: the watch comes first, so that a change made while the
    // listing runs is read as a notification afterwards (applying one twice changes
    // nothing). The end of the map when the folder cannot be indexed.
    Folders::iterator index(const std::string& key) {
        if (folders_.size() >= kMaxIndexedFolders) forgetAll();
        const int watch = ::inotify_add_watch(notifications_, key.c_str(), kWatchedChanges);
        if (watch < 0) return folders_.end();
        // The same folder under another spelling shares one watch: the first spelling keeps
        // the index, the other is scanned.
        if (byWatch_.count(watch) != 0) return folders_.end();
        std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(key.c_str()), closedir);
        struct stat st;
        if (!dir || ::fstat(dirfd(dir.get()), &st) != 0) {
            ::inotify_rm_watch(notifications_, watch);
            return folders_.end();
        }
        Folder folder;
        folder.watch = watch;
        folder.device = st.st_dev;
        folder.inode = st.st_ino;
        while (const dirent* entry = readdir(dir.get())) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") add(folder, name);
        }
        byWatch_.emplace(watch, key);
        return folders_.emplace(key, std::move(folder)).first;
    }

    void forget(Folders::iterator it) {
        ::inotify_rm_watch(notifications_, it->second.watch);
        byWatch_.erase(it->second.watch);
        folders_.erase(it);
    }

    void forgetAll() {
        while (!folders_.empty()) forget(folders_.begin());
    }

    // Applies every notification queued so far.
    void readNotifications() {
        alignas(struct inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(notifications_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return;  // EAGAIN: nothing more queued
            for (ssize_t at = 0; at < got;) {
                struct inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                const char* name = buffer + at + sizeof event;
                at += static_cast<ssize_t>(sizeof event + event.len);
                apply(event, event.len > 0 ? std::string_view(name) : std::string_view());
            }
        }
    }

    void apply(const struct inotify_event& event, std::string_view name) {
        if (event.mask & IN_Q_OVERFLOW) {
            forgetAll();
            return;
        }
        const auto watched = byWatch_.find(event.wd);
        if (watched == byWatch_.end()) return;
        const auto it = folders_.find(watched->second);
        if (it == folders_.end()) return;
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
            if (event.mask & IN_IGNORED) {
                // The kernel dropped the watch itself.
                byWatch_.erase(watched);
                folders_.erase(it);
            } else {
                forget(it);
            }
            return;
        }
        if (name.empty()) return;
        if (event.mask & (IN_CREATE | IN_MOVED_TO)) add(it->second, name);
        if (event.mask & (IN_DELETE | IN_MOVED_FROM)) remove(it->second, name);
    }

    static inline bool forkedChild = false;
    std::mutex mutex_;
    int notifications_;
    Folders folders_;
    std::unordered_map<int, std::string> byWatch_;
};

}  // namespace

std::optional<std::string> findCaseVariant(const std::string& folder, std::string_view name) {
    return NameIndex::instance().find(folder, name);
}

}  // namespace chromaset::posix
