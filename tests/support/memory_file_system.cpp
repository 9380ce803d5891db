// SPDX-License-Identifier: MIT
#include "memory_file_system.h"

#include <algorithm>

namespace chromaset::test {
namespace {

// The levels of a path, empty and "." levels passed over, ".." taking one back.
std::vector<std::string> levelsOf(const std::string& path) {
    // The loop runs while start is at most the size, so the piece after the last slash is taken
    // too; end then equals the size and start goes past it. "/a/./b/../c/" gives a and c: b is
    // pushed and popped again, and the pieces before the first and after the last slash are empty.
    std::vector<std::string> levels;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string level = path.substr(start, end - start);
        start = end + 1;
        if (level.empty() || level == ".") continue;
        if (level == "..") {
            if (!levels.empty()) levels.pop_back();
            continue;
        }
        levels.push_back(std::move(level));
    }
    return levels;
}

// Builds an absolute path from the first count levels; count must not exceed the number of levels.
// No levels give "/", so the result is never empty.
std::string joined(const std::vector<std::string>& levels, size_t count) {
    std::string path;
    for (size_t i = 0; i < count; ++i) path += "/" + levels[i];
    return path.empty() ? "/" : path;
}

std::string parentOf(const std::string& path) {
    const std::vector<std::string> levels = levelsOf(path);
    return joined(levels, levels.empty() ? 0 : levels.size() - 1);
}

std::string nameOf(const std::string& path) {
    const std::vector<std::string> levels = levelsOf(path);
    return levels.empty() ? std::string() : levels.back();
}

// The longest name a level may have, as on the common disk file systems.
constexpr size_t kLongestName = 255;

bool tooLong(const std::string& path) {
    return nameOf(path).size() > kLongestName;
}

std::error_code code(std::errc error) {
    return std::make_error_code(error);
}

}  // namespace

// A file or folder with two states side by side: the live one that calls read and change, and the
// durable one that a power cut goes back to. Nodes are shared so that one can stay in a durable
// list after it was renamed, replaced or removed in the live one.
struct MemoryFileSystem::Node {
    bool folder = false;
    bool enterable = true;
    std::string content;
    uint32_t mode = 0644;
    uint64_t id = 0;
    int64_t version = 0;
    std::map<std::string, std::shared_ptr<Node>> children;
    // What a power cut would leave: a folder's entries as last made durable, a file's data
    // (nothing when its data never reached the disk).
    std::map<std::string, std::shared_ptr<Node>> durableChildren;
    std::optional<std::string> durableContent;

    // Makes this entry and everything below it durable as it is now.
    void makeDurable() {
        // Replacing the whole list also makes removals and renames durable, as names gone from
        // children drop out here.
        durableChildren = children;
        if (!folder) durableContent = content;
        for (auto& [name, child] : children) child->makeDurable();
    }
    // A copy of what survives of this entry, durable as a whole.
    std::shared_ptr<Node> survivor() const {
        // Follows the durable lists from here down and builds new nodes, so the image shares none
        // with the live tree and later changes to one don't reach the other.
        auto copy = std::make_shared<Node>();
        copy->folder = folder;
        copy->enterable = enterable;
        copy->mode = mode;
        copy->id = id;
        copy->version = version;
        copy->content = folder ? std::string() : durableContent.value_or(std::string());
        copy->durableContent = copy->content;
        for (const auto& [name, child] : durableChildren) copy->children[name] = child->survivor();
        copy->durableChildren = copy->children;
        return copy;
    }
};

// The handle acquireFolderLock gives out. Its destruction removes the lock file, so it must go
// before the file system it refers to, and not while mutex_ is held, because releaseLock takes
// that mutex.
class MemoryFileSystem::Lock : public FolderLock {
  public:
    Lock(MemoryFileSystem& owner, std::string path) : owner_(owner), path_(std::move(path)) {}
    ~Lock() override { owner_.releaseLock(path_); }
    void record(std::string_view line) override { owner_.appendLine(path_, line); }

  private:
    MemoryFileSystem& owner_;
    std::string path_;
};

MemoryFileSystem::MemoryFileSystem() : root_(std::make_shared<Node>()) {
    root_->folder = true;
}

MemoryFileSystem::~MemoryFileSystem() = default;

// Set-up goes straight into both lists and leaves made_ and the power line alone. Levels that
// exist are kept as they are, including whether they are durable.
void MemoryFileSystem::addFolder(const std::string& path) {
    std::lock_guard lock(mutex_);
    Node* node = root_.get();
    for (const std::string& level : levelsOf(path)) {
        auto& child = node->children[level];
        if (!child) {
            child = std::make_shared<Node>();
            child->folder = true;
            child->id = nextId_++;
            node->durableChildren[level] = child;
        }
        node = child.get();
    }
}

void MemoryFileSystem::addFile(const std::string& path, const std::string& content, uint32_t mode) {
    // This comes before the lock because addFolder locks mutex_ itself, and a std::mutex can't be
    // locked twice by one thread.
    addFolder(parentOf(path));
    std::lock_guard lock(mutex_);
    Node* parent = find(parentOf(path));
    auto& child = parent->children[nameOf(path)];
    child = std::make_shared<Node>();
    child->content = content;
    child->durableContent = content;
    child->mode = mode;
    child->id = nextId_++;
    parent->durableChildren[nameOf(path)] = child;
}

void MemoryFileSystem::forbidEntry(const std::string& folder) {
    addFolder(folder);
    std::lock_guard lock(mutex_);
    find(folder)->enterable = false;
}

void MemoryFileSystem::failWhen(Call call, const std::string& pathPart, std::errc error) {
    std::lock_guard lock(mutex_);
    // One error per pair of call and path part: setting the pair again replaces the error. An
    // empty path part is found in every path and so fails the call everywhere.
    failures_[{call, pathPart}] = error;
}

void MemoryFileSystem::setFreeSpace(std::optional<uint64_t> bytes) {
    std::lock_guard lock(mutex_);
    freeSpace_ = bytes;
}

std::optional<std::string> MemoryFileSystem::contentOf(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const Node* node = find(path);
    if (!node || node->folder) return std::nullopt;
    return node->content;
}

std::vector<std::string> MemoryFileSystem::entriesBelow(const std::string& folder) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> entries;
    const Node* start = find(folder);
    if (!start) return entries;
    struct Walk {
        static void below(const Node& node, const std::string& prefix,
                          std::vector<std::string>& out) {
            for (const auto& [name, child] : node.children) {
                out.push_back(prefix + name + (child->folder ? "/" : ""));
                if (child->folder) below(*child, prefix + name + "/", out);
            }
        }
    };
    Walk::below(*start, "", entries);
    return entries;
}

std::vector<std::string> MemoryFileSystem::made() const {
    std::lock_guard lock(mutex_);
    return made_;
}

void MemoryFileSystem::attach(PowerLine& line) {
    std::lock_guard lock(mutex_);
    powerLine_ = &line;
}

// The calls that change or sync something run this first, before they lock mutex_, since it takes
// the mutex itself. The operation is counted even if the call then fails.
void MemoryFileSystem::operation() const {
    PowerLine* line = nullptr;
    {
        std::lock_guard lock(mutex_);
        line = powerLine_;
    }
    // Called with the mutex free, so the power line may call back into this file system without a
    // deadlock.
    if (line) line->operation();
}

std::unique_ptr<MemoryFileSystem> MemoryFileSystem::durableImage() const {
    std::lock_guard lock(mutex_);
    auto image = std::make_unique<MemoryFileSystem>();
    // The failures, the made_ record, the held locks and the power line are not carried over: a
    // lock file that survives belongs to nobody in the image, and lockOwnerGone says so.
    image->root_ = root_->survivor();
    image->nextId_ = nextId_;
    image->nextTag_ = nextTag_;
    image->freeSpace_ = freeSpace_;
    return image;
}

// Needs mutex_ held and takes names exactly; callers that want case-blind names pass the path
// through resolveLocked first. A level below a file counts as missing. The pointer is owned by the
// tree and can dangle once the node is taken out.
MemoryFileSystem::Node* MemoryFileSystem::find(const std::string& path) const {
    Node* node = root_.get();
    for (const std::string& level : levelsOf(path)) {
        if (!node->folder) return nullptr;
        const auto it = node->children.find(level);
        if (it == node->children.end()) return nullptr;
        node = it->second.get();
    }
    return node;
}

// Gives the path in the spelling the tree uses; mutex_ must be held. An exact match wins, and the
// search by folded name comes after it. Once a level is missing, it and the rest stay as written:
// with "/Dest/Old" in the tree, "/dest/OLD/New" becomes "/Dest/Old/New".
std::string MemoryFileSystem::resolveLocked(const std::string& path) const {
    const std::vector<std::string> levels = levelsOf(path);
    std::vector<std::string> resolved;
    const Node* node = root_.get();
    for (const std::string& level : levels) {
        if (!node || !node->folder) {
            node = nullptr;
            resolved.push_back(level);
            continue;
        }
        auto it = node->children.find(level);
        if (it == node->children.end()) {
            const std::string wanted = foldedName(level);
            for (auto candidate = node->children.begin(); candidate != node->children.end();
                 ++candidate) {
                if (foldedName(candidate->first) == wanted) {
                    it = candidate;  // the first in byte order
                    break;
                }
            }
        }
        if (it == node->children.end()) {
            node = nullptr;
            resolved.push_back(level);
        } else {
            resolved.push_back(it->first);
            node = it->second.get();
        }
    }
    std::string result = joined(resolved, resolved.size());
    if (path.size() > 1 && path.back() == '/' && result != "/") result.push_back('/');
    return result;
}

std::error_code MemoryFileSystem::failure(Call call, const std::string& path) const {
    // Matches part of the path, so "/dest" also hits "/dest2/a". If several parts match, the first
    // in byte order decides, as the map is sorted.
    for (const auto& [key, error] : failures_) {
        if (key.first == call && path.find(key.second) != std::string::npos) return code(error);
    }
    return {};
}

std::string MemoryFileSystem::foldedName(std::string_view name) const {
    std::string folded;
    folded.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c >= 'A' && c <= 'Z') {
            folded.push_back(static_cast<char>(c + 32));
        } else if (c == 0xC3 && i + 1 < name.size()) {
            // U+00C0..U+00DE (less U+00D7, the multiplication sign) fold to U+00E0..U+00FE.
            const auto d = static_cast<unsigned char>(name[i + 1]);
            folded.push_back(static_cast<char>(c));
            // Adding 32 to the second byte is the fold: "Ä" is C3 84 and becomes C3 A4, the bytes
            // of "ä". The length stays the same, and the index skips the second byte so it isn't
            // read again as a character.
            folded.push_back(static_cast<char>(d >= 0x80 && d <= 0x9E && d != 0x97 ? d + 32 : d));
            ++i;
        } else {
            folded.push_back(static_cast<char>(c));
        }
    }
    return folded;
}

std::string MemoryFileSystem::resolvePath(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return path.empty() ? path : resolveLocked(path);
}

EntryKind MemoryFileSystem::kindOf(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const Node* node = find(resolveLocked(path));
    if (!node) return EntryKind::missing;
    return node->folder ? EntryKind::folder : EntryKind::file;
}

bool MemoryFileSystem::entryExists(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return find(resolveLocked(path)) != nullptr;
}

bool MemoryFileSystem::canEnterFolder(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const Node* node = find(resolveLocked(path));
    return node && node->folder && node->enterable;
}

std::vector<std::string> MemoryFileSystem::listNames(const std::string& folder) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    // Without the test for an empty name the root would be listed. A missing, forbidden or
    // non-folder entry gives an empty list, the same answer as an empty folder.
    const Node* node = folder.empty() ? nullptr : find(resolveLocked(folder));
    if (!node || !node->folder || !node->enterable) return names;
    for (const auto& entry : node->children) names.push_back(entry.first);
    return names;
}

std::vector<std::string> MemoryFileSystem::listFiles(const std::string& folder) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    const Node* node = folder.empty() ? nullptr : find(resolveLocked(folder));
    if (!node || !node->folder || !node->enterable) return names;
    for (const auto& [name, child] : node->children) {
        if (!child->folder && name.front() != '.') names.push_back(name);
    }
    return names;
}

std::vector<std::string> MemoryFileSystem::listFolders(const std::string& folder) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    const Node* node = folder.empty() ? nullptr : find(resolveLocked(folder));
    if (!node || !node->folder || !node->enterable) return names;
    for (const auto& [name, child] : node->children) {
        if (child->folder) names.push_back(name);
    }
    return names;
}

uint64_t MemoryFileSystem::fileSize(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const Node* node = find(resolveLocked(path));
    return node && !node->folder ? node->content.size() : 0;
}

std::error_code MemoryFileSystem::stampOfFile(const std::string& path, FileStamp& stamp) const {
    std::lock_guard lock(mutex_);
    const Node* node = find(path);
    if (!node) return code(std::errc::no_such_file_or_directory);
    stamp = {};
    stamp.inode = node->id;
    stamp.size = node->content.size();
    stamp.modifiedNs = node->version;
    return {};
}

std::optional<std::string> MemoryFileSystem::readFile(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const Node* node = find(resolveLocked(path));
    if (!node || node->folder) return std::nullopt;
    return node->content;
}

// Makes one level; the folder above must exist. An entry already there under another spelling
// counts as success, with created false and its own spelling in actual. The new entry is live but
// not durable until the parent is synced.
std::error_code MemoryFileSystem::createFolder(const std::string& path, bool& created,
                                               std::string& actual) {
    operation();
    std::lock_guard lock(mutex_);
    created = false;
    const std::string parentPath = resolveLocked(parentOf(path));
    const std::string name = nameOf(path);
    actual = resolveLocked(path);
    while (actual.size() > 1 && actual.back() == '/') actual.pop_back();
    if (find(actual)) return {};
    // Tested after the look-up, so a set failure doesn't touch a folder that already exists, and
    // matched against the resolved path, not the one given.
    if (std::error_code error = failure(Call::createFolder, actual)) return error;
    if (tooLong(path)) return code(std::errc::filename_too_long);
    Node* parent = find(parentPath);
    if (!parent) return code(std::errc::no_such_file_or_directory);
    if (!parent->folder) return code(std::errc::not_a_directory);
    auto& child = parent->children[name];
    child = std::make_shared<Node>();
    child->folder = true;
    child->id = nextId_++;
    actual = joined(levelsOf(parentPath), levelsOf(parentPath).size());
    actual = (actual == "/" ? "" : actual) + "/" + name;
    created = true;
    made_.push_back("folder " + actual);
    return {};
}

// Needs mutex_ held. The refusals that depend on parent and name come first because operator[]
// adds a slot: a slot that turns out filled means file_exists, and an empty one is filled below.
std::error_code MemoryFileSystem::makeFile(const std::string& path, std::string content,
                                           uint32_t mode, bool durableData) {
    Node* parent = find(parentOf(path));
    if (!parent) return code(std::errc::no_such_file_or_directory);
    if (!parent->folder) return code(std::errc::not_a_directory);
    if (tooLong(path)) return code(std::errc::filename_too_long);
    auto& child = parent->children[nameOf(path)];
    if (child) return code(std::errc::file_exists);
    child = std::make_shared<Node>();
    child->content = std::move(content);
    if (durableData) child->durableContent = child->content;
    child->mode = mode;
    child->id = nextId_++;
    made_.push_back("file " + path);
    return {};
}

std::error_code MemoryFileSystem::copyToNewFile(const std::string& source,
                                                const std::string& destination, bool flush,
                                                NewFileCopy& copied) {
    operation();
    std::lock_guard lock(mutex_);
    copied = {};
    const Node* from = find(source);
    if (!from) return code(std::errc::no_such_file_or_directory);
    if (from->folder) return code(std::errc::is_a_directory);
    if (std::error_code error = failure(Call::copy, source)) return error;
    if (std::error_code error = failure(Call::copy, destination)) return error;
    const std::string content = from->content;
    const FileStamp stamp{0, from->id, content.size(), from->version, 0};
    if (std::error_code error = makeFile(destination, content, from->mode, flush)) return error;
    copied.bytes = content.size();
    copied.source = stamp;
    return {};
}

std::error_code MemoryFileSystem::replaceFile(const std::string& source,
                                              const std::string& destination, FlushMode flush) {
    operation();
    std::lock_guard lock(mutex_);
    const Node* from = find(source);
    if (!from) return code(std::errc::no_such_file_or_directory);
    if (from->folder) return code(std::errc::is_a_directory);
    if (std::error_code error = failure(Call::copy, source)) return error;
    if (std::error_code error = failure(Call::copy, destination)) return error;
    Node* parent = find(parentOf(destination));
    if (!parent || !parent->folder) return code(std::errc::no_such_file_or_directory);
    auto& child = parent->children[nameOf(destination)];
    if (child && child->folder) return code(std::errc::is_a_directory);
    // A new node, not new content in the old one: the old node stays in the durable list, so a
    // power cut before a sync gives back the old file. from is read before the swap, because with
    // equal source and destination the swap can free it.
    auto fresh = std::make_shared<Node>();
    fresh->content = from->content;
    if (flush != FlushMode::none) fresh->durableContent = fresh->content;
    fresh->mode = from->mode;
    fresh->id = nextId_++;
    child = std::move(fresh);
    // This takes the folder's whole live list, so other pending creates, renames and removals in
    // it become durable too.
    if (flush == FlushMode::fileDataAndFolder) parent->durableChildren = parent->children;
    made_.push_back("file " + destination);
    return {};
}

// Moves the node out of the live list and hands it to the caller; the durable list keeps its
// entry, so an unsynced removal is undone by a power cut. Needs mutex_ held, and leaves node alone
// on error.
std::error_code MemoryFileSystem::takeOut(const std::string& path, std::shared_ptr<Node>& node) {
    Node* parent = find(parentOf(path));
    if (!parent || !parent->folder) return code(std::errc::no_such_file_or_directory);
    const auto it = parent->children.find(nameOf(path));
    if (it == parent->children.end()) return code(std::errc::no_such_file_or_directory);
    node = std::move(it->second);
    parent->children.erase(it);
    return {};
}

std::error_code MemoryFileSystem::rename(const std::string& from, const std::string& to) {
    operation();
    std::lock_guard lock(mutex_);
    if (std::error_code error = failure(Call::rename, from)) return error;
    if (std::error_code error = failure(Call::rename, to)) return error;
    // What can refuse the target is checked before takeOut, so a refused rename leaves the source
    // in its place. An existing file is replaced, an existing folder refused.
    Node* target = find(parentOf(to));
    if (!target || !target->folder) return code(std::errc::no_such_file_or_directory);
    if (tooLong(to)) return code(std::errc::filename_too_long);
    const auto existing = target->children.find(nameOf(to));
    if (existing != target->children.end() && existing->second->folder) {
        return code(std::errc::is_a_directory);
    }
    std::shared_ptr<Node> node;
    if (std::error_code error = takeOut(from, node)) return error;
    // Looked up by name again, because takeOut has erased the entry existing points at when from
    // and to are equal.
    target->children[nameOf(to)] = std::move(node);
    made_.push_back("rename " + from + " -> " + to);
    return {};
}

std::error_code MemoryFileSystem::renameNoReplace(const std::string& from, const std::string& to) {
    operation();
    std::lock_guard lock(mutex_);
    if (std::error_code error = failure(Call::rename, from)) return error;
    if (std::error_code error = failure(Call::rename, to)) return error;
    // Exact names are compared, so a rename that changes just the case, such as "/Old" to "/old",
    // passes, and one onto itself gives file_exists.
    if (find(to)) return code(std::errc::file_exists);
    Node* target = find(parentOf(to));
    if (!target || !target->folder) return code(std::errc::no_such_file_or_directory);
    if (tooLong(to)) return code(std::errc::filename_too_long);
    std::shared_ptr<Node> node;
    if (std::error_code error = takeOut(from, node)) return error;
    target->children[nameOf(to)] = std::move(node);
    made_.push_back("rename " + from + " -> " + to);
    return {};
}

std::error_code MemoryFileSystem::removeFile(const std::string& path) {
    operation();
    std::lock_guard lock(mutex_);
    const Node* node = find(path);
    if (!node) return code(std::errc::no_such_file_or_directory);
    if (node->folder) return code(std::errc::is_a_directory);
    if (std::error_code error = failure(Call::removeFile, path)) return error;
    std::shared_ptr<Node> gone;
    takeOut(path, gone);
    made_.push_back("remove " + path);
    return {};
}

bool MemoryFileSystem::removeTree(const std::string& folder) {
    operation();
    std::lock_guard lock(mutex_);
    const std::string path = resolveLocked(folder);
    if (levelsOf(path).empty()) return false;
    std::shared_ptr<Node> gone;
    if (!takeOut(path, gone))
        made_.push_back("remove " + joined(levelsOf(path), levelsOf(path).size()));
    // True also when nothing was there to remove: the answer tells whether the entry is absent
    // now.
    return find(path) == nullptr;
}

std::error_code MemoryFileSystem::syncFileSystemOf(const std::string& path) {
    operation();
    std::lock_guard lock(mutex_);
    if (std::error_code error = failure(Call::syncFileSystem, path)) return error;
    root_->makeDurable();
    return {};
}

std::error_code MemoryFileSystem::syncFolder(const std::string& folder) {
    operation();
    std::lock_guard lock(mutex_);
    Node* node = find(resolveLocked(folder));
    if (!node) return code(std::errc::no_such_file_or_directory);
    if (std::error_code error = failure(Call::syncFolder, folder)) return error;
    // Copies one list, neither the data of its files nor the lists of folders in it. After a
    // rename between two folders both need a sync, or the old folder's durable list keeps the old
    // name.
    node->durableChildren = node->children;
    return {};
}

uint64_t MemoryFileSystem::fileSystemIdOf(const std::string&) const {
    return 1;
}

bool MemoryFileSystem::freeSpaceOf(const std::string&, uint64_t& bytes) const {
    std::lock_guard lock(mutex_);
    if (!freeSpace_) return false;
    bytes = *freeSpace_;
    return true;
}

std::string MemoryFileSystem::newRunTag() {
    std::lock_guard lock(mutex_);
    // The longest tag has 2 characters, 16 hex digits and the terminator, 19 in all. The first is
    // "1-00000001", the tenth "1-0000000a".
    char tag[24];
    std::snprintf(tag, sizeof tag, "1-%08llx", static_cast<unsigned long long>(nextTag_++));
    return tag;
}

// A lock is a file plus its path in heldLocks_. If the file exists, makeFile gives file_exists and
// the result is null, even when nobody holds it; removeUnheldLock has to clear it first. The path
// enters heldLocks_ after the file was made, so a failed call leaves no holder behind.
std::unique_ptr<FolderLock> MemoryFileSystem::acquireFolderLock(const std::string& folder,
                                                                const std::string& lockName,
                                                                std::error_code& error) {
    operation();
    std::lock_guard lock(mutex_);
    error = failure(Call::lock, folder);
    const std::string path = resolveLocked(folder) + "/" + lockName;
    if (!error) error = makeFile(path, "", 0600, false);
    if (error) return nullptr;
    heldLocks_.insert(path);
    return std::make_unique<Lock>(*this, path);
}

void MemoryFileSystem::appendLine(const std::string& path, std::string_view line) {
    operation();
    std::lock_guard lock(mutex_);
    // Does nothing when the lock file is gone. The added line is in the live content alone and
    // doesn't survive a power cut without a sync of the file system.
    if (Node* node = find(path); node && !node->folder) {
        node->content.append(line);
        node->content.push_back('\n');
    }
}

void MemoryFileSystem::releaseLock(const std::string& path) {
    operation();
    std::lock_guard lock(mutex_);
    heldLocks_.erase(path);
    std::shared_ptr<Node> gone;
    if (!takeOut(path, gone)) made_.push_back("remove " + path);
}

bool MemoryFileSystem::lockOwnerGone(const std::string& folder, const std::string& lockName) const {
    std::lock_guard lock(mutex_);
    const std::string path = resolveLocked(folder) + "/" + lockName;
    // A file present without a holder is what a lock looks like in a durableImage() after its
    // owner lost power.
    return !find(path) || heldLocks_.count(path) == 0;
}

bool MemoryFileSystem::removeUnheldLock(const std::string& lockPath) {
    operation();
    std::lock_guard lock(mutex_);
    // Paths are compared as text, so lockPath must be spelled as acquireFolderLock built it:
    // resolved folder, slash, lock name. A lock file that is already missing counts as removed
    // below.
    if (heldLocks_.count(lockPath) != 0) return false;
    std::shared_ptr<Node> gone;
    return !takeOut(lockPath, gone) || !find(lockPath);
}

}  // namespace chromaset::test
