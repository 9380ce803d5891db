// SPDX-License-Identifier: MIT
#include "memory_registry.h"

#include <utility>

namespace chromaset::test {
namespace {

// Measured in bytes and for each level apart, never for the whole path: a name of 128 two-byte
// UTF-8 letters is 256 bytes and is refused.
constexpr size_t kLongestKeyName = 255;

// Bytes outside A to Z pass unchanged, so UTF-8 sequences stay whole. Map keys are stored folded,
// so every lookup in subkeys has to fold its name first or it misses.
std::string folded(std::string_view name) {
    std::string result(name);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

// Gives the tidied form of a path: levels taken from "A\\B\" come back as "A\B". The spelling is
// the caller's, not the one the key was created with.
std::string joinedPath(const std::vector<std::string>& levels) {
    std::string path;
    for (const std::string& level : levels) path += (path.empty() ? "" : "\\") + level;
    return path;
}

// The data as a change line shows it: up to its first NUL.
std::string shownData(std::string_view data) {
    // With no NUL, find gives npos and substr then takes all the data.
    return std::string(data.substr(0, data.find('\0')));
}

}  // namespace

// A node is shared by its parent's map, the open Key handles and the saved state of a transaction,
// so one taken out of the tree lives on while a handle still holds it.
struct MemoryHive::Node {
    struct Value {
        std::string name;
        uint32_t type = REG_NONE;
        std::string data;
    };

    std::string name;
    // Full path from the root, empty for the root itself. It is set once in make, from the first
    // spelling of each level, and serves failure matching and change lines.
    std::string path;
    bool deleted = false;
    std::map<std::string, std::shared_ptr<Node>> subkeys;  // by folded name
    std::vector<Value> values;                             // in creation order

    // The pointer goes into the values vector: use it under the hive's mutex and before anything
    // is added or erased.
    Value* value(std::string_view wanted) {
        const std::string key = folded(wanted);
        for (Value& v : values) {
            if (folded(v.name) == key) return &v;
        }
        return nullptr;
    }
    // Goes through the whole subtree because handles may be open on keys below. Values and subkeys
    // stay in the nodes; the handles' checks of the flag hide them.
    void markDeleted() {
        deleted = true;
        for (auto& [name, child] : subkeys) child->markDeleted();
    }
};

// A handle, not a copy: two handles on one key see each other's writes. It refers to the hive
// without owning it, so the hive must outlive it.
class MemoryHive::Key : public RegistryKey {
  public:
    Key(MemoryHive& hive, std::shared_ptr<Node> node) : hive_(hive), node_(std::move(node)) {}

    // Goes through queryValue, so a failure set for that call applies here too, and each size
    // query uses up one of its skip or times counts.
    int32_t queryValueInfo(std::string_view name, uint32_t& type, uint32_t& size) override {
        std::string data;
        const int32_t status = queryValue(name, type, data);
        // Every stored byte counts, the closing NUL included: "ab" stored with putText has size 3.
        if (status == kRegSuccess) size = static_cast<uint32_t>(data.size());
        return status;
    }
    int32_t queryValue(std::string_view name, uint32_t& type, std::string& data) override {
        std::lock_guard lock(hive_.mutex_);
        if (node_->deleted) return kRegNotFound;  // its values went with it
        if (auto status = hive_.injected(Call::queryValue, node_->path, name, {})) return *status;
        const Node::Value* value = node_->value(name);
        if (!value) return kRegNotFound;
        type = value->type;
        data = value->data;
        return kRegSuccess;
    }
    int32_t setValue(std::string_view name, uint32_t type, std::string_view data) override {
        // Comes before the lock because the power line holds its own mutex while the picture reads
        // this hive; taking the two in the opposite order could deadlock two threads. The call is
        // counted even if it is refused below.
        hive_.operation();
        std::lock_guard lock(hive_.mutex_);
        if (node_->deleted) return kRegKeyDeleted;
        // Asked before recording or storing, so a refused write leaves neither a change line nor a
        // new value.
        if (auto status = hive_.injected(Call::setValue, node_->path, name, data)) return *status;
        hive_.record("set " + node_->path + "\\" + std::string(name) + "=" + shownData(data));
        // An existing value keeps its place and its first spelling; only type and data are
        // replaced.
        if (Node::Value* value = node_->value(name)) {
            value->type = type;
            value->data = std::string(data);
        } else {
            node_->values.push_back({std::string(name), type, std::string(data)});
        }
        return kRegSuccess;
    }
    int32_t deleteValue(std::string_view name) override {
        hive_.operation();
        std::lock_guard lock(hive_.mutex_);
        if (node_->deleted) return kRegNotFound;
        if (auto status = hive_.injected(Call::deleteValue, node_->path, name, {})) return *status;
        const std::string key = folded(name);
        for (auto it = node_->values.begin(); it != node_->values.end(); ++it) {
            if (folded(it->name) != key) continue;
            // Recorded before the erase, which destroys the name. The line shows the stored
            // spelling, whereas a set line shows the caller's.
            hive_.record("delete " + node_->path + "\\" + it->name);
            node_->values.erase(it);
            return kRegSuccess;
        }
        return kRegNotFound;
    }
    // The index counts positions in the map as it is now: once subkey 0 is deleted, the former
    // subkey 1 answers to index 0.
    int32_t enumSubKey(uint32_t index, std::string& name) override {
        std::lock_guard lock(hive_.mutex_);
        if (node_->deleted || index >= node_->subkeys.size()) return kRegNoMoreItems;
        auto it = node_->subkeys.begin();
        std::advance(it, index);
        name = it->second->name;
        return kRegSuccess;
    }
    int32_t enumValue(uint32_t index, std::string& name, uint32_t& type,
                      std::string& data) override {
        std::lock_guard lock(hive_.mutex_);
        if (node_->deleted || index >= node_->values.size()) return kRegNoMoreItems;
        const Node::Value& value = node_->values[index];
        name = value.name;
        type = value.type;
        data = value.data;
        return kRegSuccess;
    }

  private:
    MemoryHive& hive_;
    std::shared_ptr<Node> node_;
};

// The subkeys map is copied but the child nodes are shared, so each child needs a saved entry of
// its own.
struct MemoryHive::SavedNode {
    std::shared_ptr<Node> node;
    bool deleted;
    std::map<std::string, std::shared_ptr<Node>> subkeys;
    std::vector<Node::Value> values;
};

MemoryHive::MemoryHive() : root_(std::make_shared<Node>()) {}

// Defined here, where Node and SavedNode are complete, as destroying the vector of saved nodes
// requires.
MemoryHive::~MemoryHive() = default;

int32_t MemoryHive::levelsOf(std::string_view path, std::vector<std::string>& levels) const {
    levels.clear();
    if (!path.empty() && path.front() == '\\') return kRegBadPathname;
    size_t start = 0;
    // Each round ends one past a separator or the end of the path. For "A\B" start goes 0, 2, 4
    // and stops; an empty path takes one round and yields no levels, which means the root.
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) {
            if (end - start > kLongestKeyName) return kRegInvalidParameter;
            levels.emplace_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return kRegSuccess;
}

std::shared_ptr<MemoryHive::Node> MemoryHive::find(const std::vector<std::string>& levels) const {
    std::shared_ptr<Node> node = root_;
    for (const std::string& level : levels) {
        const auto it = node->subkeys.find(folded(level));
        if (it == node->subkeys.end()) return nullptr;
        node = it->second;
    }
    return node;
}

std::shared_ptr<MemoryHive::Node> MemoryHive::make(const std::vector<std::string>& levels,
                                                   bool& created) {
    created = false;
    std::shared_ptr<Node> node = root_;
    for (const std::string& level : levels) {
        // Inserts an empty pointer when the level is missing, and the reference lets the new node
        // be put straight into the map.
        auto& child = node->subkeys[folded(level)];
        if (!child) {
            child = std::make_shared<Node>();
            child->name = level;
            child->path = (node->path.empty() ? "" : node->path + "\\") + level;
            created = true;
        }
        node = child;
    }
    return node;
}

// The first failure that matches decides. With skip 1 and times 2, the first matching call goes
// through, the second and third fail, and the fourth goes through again. Call it under the mutex,
// since it changes the counters.
std::optional<int32_t> MemoryHive::injected(Call call, const std::string& keyPath,
                                            std::string_view name, std::string_view data) {
    const std::string foldedPath = folded(keyPath);
    for (Failure& failure : failures_) {
        if (failure.call != call || failure.times == 0) continue;
        // A plain substring test that ignores level borders: "soft" matches "Software\X". An empty
        // part is found in every path.
        if (foldedPath.find(folded(failure.keyPart)) == std::string::npos) continue;
        if (failure.valueName && folded(*failure.valueName) != folded(name)) continue;
        // Compared byte for byte, so text stored with a closing NUL matches only if the failure's
        // data has that NUL too.
        if (failure.data && *failure.data != data) continue;
        if (failure.skip > 0) {
            --failure.skip;
            // A skipped call still goes on to the later failures, which may count it or refuse it.
            continue;
        }
        // A negative count is left alone and so never runs out; at 0 the failure stays listed but
        // is passed over.
        if (failure.times > 0) --failure.times;
        return failure.status;
    }
    return std::nullopt;
}

void MemoryHive::record(std::string change) {
    changes_.push_back(std::move(change));
}

// Writes directly, with no power line count, failure or change line, so a test's preparation does
// not show in what it measures. A path levelsOf refuses stores nothing.
void MemoryHive::put(std::string_view key, std::string_view name, uint32_t type,
                     std::string_view data) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> levels;
    if (levelsOf(key, levels) != kRegSuccess) return;
    bool created = false;
    const std::shared_ptr<Node> node = make(levels, created);
    if (Node::Value* value = node->value(name)) {
        value->type = type;
        value->data = std::string(data);
    } else {
        node->values.push_back({std::string(name), type, std::string(data)});
    }
}

void MemoryHive::putText(std::string_view key, std::string_view name, std::string_view text) {
    // Adding the character appends one real NUL byte; a "\0" literal would append nothing.
    put(key, name, REG_SZ, std::string(text) + '\0');
}

std::optional<std::pair<uint32_t, std::string>> MemoryHive::get(std::string_view key,
                                                                std::string_view name) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> levels;
    if (levelsOf(key, levels) != kRegSuccess) return std::nullopt;
    const std::shared_ptr<Node> node = find(levels);
    if (!node) return std::nullopt;
    const Node::Value* value = node->value(name);
    if (!value) return std::nullopt;
    return std::make_pair(value->type, value->data);
}

bool MemoryHive::hasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> levels;
    return levelsOf(key, levels) == kRegSuccess && find(levels) != nullptr;
}

std::vector<std::string> MemoryHive::changes() const {
    std::lock_guard lock(mutex_);
    return changes_;
}

void MemoryHive::attach(PowerLine& line) {
    std::lock_guard lock(mutex_);
    powerLine_ = &line;
}

void MemoryHive::operation() {
    PowerLine* line = nullptr;
    {
        std::lock_guard lock(mutex_);
        line = powerLine_;
    }
    // Called with the hive's mutex released again; the pointer was copied under it.
    if (line) line->operation();
}

void MemoryHive::failWhen(Failure failure) {
    std::lock_guard lock(mutex_);
    failures_.push_back(std::move(failure));
}

int32_t MemoryHive::createKey(std::string_view path, uint32_t, std::unique_ptr<RegistryKey>& key) {
    operation();
    std::lock_guard lock(mutex_);
    // Emptied before any check, so the caller holds no stale handle after a failure.
    key.reset();
    std::vector<std::string> levels;
    if (const int32_t status = levelsOf(path, levels); status != kRegSuccess) return status;
    const std::string joined = joinedPath(levels);
    if (auto status = injected(Call::createKey, joined, {}, {})) return *status;
    // Looked up before make creates it, so opening an existing key records nothing. Missing
    // parents are created without lines of their own.
    if (!find(levels)) record("create " + joined);
    bool created = false;
    key = std::make_unique<Key>(*this, make(levels, created));
    return kRegSuccess;
}

int32_t MemoryHive::openKey(std::string_view path, uint32_t, std::unique_ptr<RegistryKey>& key) {
    std::lock_guard lock(mutex_);
    key.reset();
    std::vector<std::string> levels;
    if (const int32_t status = levelsOf(path, levels); status != kRegSuccess) return status;
    // Asked before the lookup, so a chosen status can be returned for a key that does not exist.
    if (auto status = injected(Call::openKey, joinedPath(levels), {}, {})) return *status;
    const std::shared_ptr<Node> node = find(levels);
    if (!node) return kRegNotFound;
    key = std::make_unique<Key>(*this, node);
    return kRegSuccess;
}

int32_t MemoryHive::deleteKeyTree(std::string_view path) {
    operation();
    std::lock_guard lock(mutex_);
    std::vector<std::string> levels;
    if (const int32_t status = levelsOf(path, levels); status != kRegSuccess) return status;
    if (levels.empty()) return kRegAccessDenied;  // the hive's root stays
    const std::string joined = joinedPath(levels);
    if (auto status = injected(Call::deleteKeyTree, joined, {}, {})) return *status;
    const std::shared_ptr<Node> node = find(levels);
    if (!node) return kRegNotFound;
    record("delete tree " + node->path);
    node->markDeleted();
    const std::string name = levels.back();
    levels.pop_back();
    // The parent is there, since the key was just found through it; for a top-level key the
    // remaining levels are empty and find gives the root.
    find(levels)->subkeys.erase(folded(name));
    return kRegSuccess;
}

int32_t MemoryHive::beginTransaction() {
    std::lock_guard lock(mutex_);
    if (inTransaction_) return kRegInvalidParameter;
    saved_.clear();
    // Walks the tree with its own stack. The order is of no matter, because a rollback restores
    // each node by itself.
    std::vector<std::shared_ptr<Node>> pending{root_};
    while (!pending.empty()) {
        std::shared_ptr<Node> node = std::move(pending.back());
        pending.pop_back();
        for (const auto& [name, child] : node->subkeys) pending.push_back(child);
        saved_.push_back(SavedNode{node, node->deleted, node->subkeys, node->values});
    }
    inTransaction_ = true;
    return kRegSuccess;
}

int32_t MemoryHive::commitTransaction() {
    std::lock_guard lock(mutex_);
    if (!inTransaction_) return kRegInvalidParameter;
    // The changes were made in place, so committing only drops the saved state.
    saved_.clear();
    inTransaction_ = false;
    return kRegSuccess;
}

void MemoryHive::rollbackTransaction() {
    std::lock_guard lock(mutex_);
    if (!inTransaction_) return;
    // Puts the contents back into the same node objects, clearing the deleted flag of keys deleted
    // since the start. Change lines, failure counters and the flush count are not rolled back.
    for (SavedNode& saved : saved_) {
        saved.node->deleted = saved.deleted;
        saved.node->subkeys = std::move(saved.subkeys);
        saved.node->values = std::move(saved.values);
    }
    saved_.clear();
    inTransaction_ = false;
}

void MemoryHive::flush() {
    std::lock_guard lock(mutex_);
    ++flushes_;
}

int MemoryHive::flushes() const {
    std::lock_guard lock(mutex_);
    return flushes_;
}

}  // namespace chromaset::test
