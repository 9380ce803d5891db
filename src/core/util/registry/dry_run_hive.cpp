// SPDX-License-Identifier: MIT
#include "core/util/registry/dry_run_hive.h"

#include <algorithm>
#include <set>

namespace chromaset {

// Builds the dry run's view of the registry by merging a real hive with an in-memory layer at
// every read. The hive normalises each path and hands out key objects that pair it with the real
// key, or with a null one when the key exists only in memory. Those objects keep no values of
// their own: they send writes and deletions back to the hive, which stores them under the
// case-folded path and then tells the listener. Key objects opened on the same path therefore see
// each other's writes at once, and the hive must outlive them all.
class DryRunKey : public RegistryKey {
  public:
    DryRunKey(DryRunHive& hive, std::string path, std::unique_ptr<RegistryKey> base)
        : hive_(hive), path_(std::move(path)), base_(std::move(base)) {}

    // Fetches the whole value to learn its size, so the layer's precedence over the real key is
    // decided in one place, queryValue. The size is left untouched on failure.
    int32_t queryValueInfo(std::string_view name, uint32_t& type, uint32_t& size) override {
        std::string data;
        const int32_t status = queryValue(name, type, data);
        if (status == kRegSuccess) size = static_cast<uint32_t>(data.size());
        return status;
    }

    int32_t queryValue(std::string_view name, uint32_t& type, std::string& data) override {
        // The layer is asked first. A deletion mark there must end the search, or the value would
        // reappear from the real key.
        if (const DryRunHive::Value* value = hive_.overlayValue(path_, name)) {
            if (value->deleted) return kRegNotFound;
            type = value->type;
            data = value->data;
            return kRegSuccess;
        }
        return base_ ? base_->queryValue(name, type, data) : kRegNotFound;
    }

    int32_t setValue(std::string_view name, uint32_t type, std::string_view data) override {
        hive_.setValue(path_, name, type, data);
        return kRegSuccess;
    }

    // Looks the value up first, so deleting one that is absent from the merged view returns
    // kRegNotFound and neither leaves a mark nor reaches the listener.
    int32_t deleteValue(std::string_view name) override {
        uint32_t type = 0;
        std::string data;
        if (queryValue(name, type, data) != kRegSuccess) return kRegNotFound;
        hive_.deleteValue(path_, name);
        return kRegSuccess;
    }

    int32_t enumSubKey(uint32_t index, std::string& name) override {
        // The real subkeys and those only this run made, in the store's case-insensitive
        // order.
        std::map<std::string, std::string> names;
        if (base_) {
            std::string subKey;
            for (uint32_t i = 0; base_->enumSubKey(i, subKey) == kRegSuccess; ++i) {
                // emplace keeps the first entry for a folded name, so a real subkey's spelling
                // wins over the one this run used.
                names.emplace(DryRunHive::folded(subKey), subKey);
                subKey.clear();
            }
        }
        // The closing backslash keeps "Software2" from passing as a child of "Software". The root
        // has an empty prefix, so every stored path lies below it.
        const std::string prefix = DryRunHive::folded(path_) + (path_.empty() ? "" : "\\");
        for (const auto& [key, entry] : hive_.keys_) {
            if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) continue;
            // Folding keeps the length, so a prefix measured on the folded path also cuts the path
            // as spelt. Below "Software", the entry "Software\Foo\Bar" leaves "Foo\Bar" and yields
            // the child "Foo", even if "Software\Foo" has no entry itself.
            const std::string rest = entry.path.substr(prefix.size());
            const std::string child = rest.substr(0, rest.find('\\'));
            names.emplace(DryRunHive::folded(child), child);
        }
        if (index >= names.size()) return kRegNoMoreItems;
        // The merged list is rebuilt on each call, so an index keeps its meaning only while no
        // subkey is added between calls.
        name = std::next(names.begin(), index)->second;
        return kRegSuccess;
    }

    int32_t enumValue(uint32_t index, std::string& name, uint32_t& type,
                      std::string& data) override {
        std::vector<DryRunHive::Value> values;
        std::set<std::string> seen;
        if (base_) {
            DryRunHive::Value value;
            for (uint32_t i = 0;
                 base_->enumValue(i, value.name, value.type, value.data) == kRegSuccess; ++i) {
                // Noted even when the layer replaces the value, so that the second loop does not
                // list it again.
                seen.insert(DryRunHive::folded(value.name));
                if (const DryRunHive::Value* over = hive_.overlayValue(path_, value.name)) {
                    // A replaced value keeps its place and its real spelling but takes the layer's
                    // type and data. A deleted one is left out, and later indexes move down by
                    // one.
                    if (!over->deleted) values.push_back({value.name, over->type, over->data});
                } else {
                    values.push_back(value);
                }
                value = {};
            }
        }
        if (DryRunHive::Key* key = hive_.overlayKey(path_)) {
            // Values that only this run made follow the real ones, in the order they were first
            // written.
            for (const DryRunHive::Value& value : key->values) {
                if (!value.deleted && !seen.count(DryRunHive::folded(value.name))) {
                    values.push_back(value);
                }
            }
        }
        if (index >= values.size()) return kRegNoMoreItems;
        name = values[index].name;
        type = values[index].type;
        data = values[index].data;
        return kRegSuccess;
    }

  private:
    DryRunHive& hive_;
    std::string path_;
    std::unique_ptr<RegistryKey> base_;
};

// The real hive is held by reference and must outlive this one. Its root name is copied here, so
// keys are described the same way in both.
DryRunHive::DryRunHive(RegistryHive& base, WriteListener written)
    : base_(base), written_(std::move(written)) {
    setRootName(base.rootName());
}

bool DryRunHive::normalise(std::string_view path, std::string& normal) {
    if (!path.empty() && path.front() == '\\') return false;
    normal.clear();
    size_t position = 0;
    // Position may equal the size, which lets a path ending in a backslash finish with an empty
    // level that is skipped. Thus "A\\B\" becomes "A\B", and an empty path stays empty and means
    // the root.
    while (position <= path.size()) {
        size_t end = path.find('\\', position);
        if (end == std::string_view::npos) end = path.size();
        if (end > position) {
            if (!normal.empty()) normal += '\\';
            normal.append(path.substr(position, end - position));
        }
        position = end + 1;
    }
    return true;
}

// Changes only the ASCII letters, byte for byte, so UTF-8 sequences stay intact and the length is
// kept, as enumSubKey needs.
std::string DryRunHive::folded(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool DryRunHive::baseHasKey(const std::string& path) const {
    std::unique_ptr<RegistryKey> key;
    return base_.openKey(path, KEY_QUERY_VALUE, key) == kRegSuccess && key;
}

DryRunHive::Key* DryRunHive::overlayKey(const std::string& path) {
    const auto it = keys_.find(folded(path));
    return it == keys_.end() ? nullptr : &it->second;
}

// Also returns values marked deleted, so callers must check the flag. The pointer leads into the
// key's vector and may dangle once another value is appended there.
DryRunHive::Value* DryRunHive::overlayValue(const std::string& path, std::string_view name) {
    Key* key = overlayKey(path);
    if (!key) return nullptr;
    const std::string wanted = folded(name);
    for (Value& value : key->values) {
        if (folded(value.name) == wanted) return &value;
    }
    return nullptr;
}

std::string DryRunHive::describeKey(const std::string& path) const {
    if (rootName().empty()) return path;
    return path.empty() ? rootName() : rootName() + "\\" + path;
}

void DryRunHive::setValue(const std::string& path, std::string_view name, uint32_t type,
                          std::string_view data) {
    // An existing entry is kept as it is, so the path stays as first spelt.
    Key& key = keys_.try_emplace(folded(path), Key{path, {}}).first->second;
    if (Value* value = overlayValue(path, name)) {
        value->type = type;
        value->data = std::string(data);
        // Writing to a deleted value revives it in place instead of adding a second entry under
        // the same name.
        value->deleted = false;
    } else {
        key.values.push_back({std::string(name), type, std::string(data), false});
    }
    if (written_) {
        std::string text(data);
        if ((type == REG_SZ || type == REG_EXPAND_SZ) && !text.empty() && text.back() == '\0') {
            text.pop_back();
        } else if (type == REG_DWORD && data.size() == 4) {
            uint32_t number = 0;
            // Goes from the highest byte down, since the data is little-endian: 2C 01 00 00 gives
            // 1 * 256 + 44 = "300". A REG_DWORD of another length reaches the listener as raw
            // bytes.
            for (int i = 3; i >= 0; --i) {
                number = (number << 8) | static_cast<unsigned char>(data[static_cast<size_t>(i)]);
            }
            text = std::to_string(number);
        }
        written_(describeKey(path), std::string(name), text, false);
    }
}

void DryRunHive::deleteValue(const std::string& path, std::string_view name) {
    Key& key = keys_.try_emplace(folded(path), Key{path, {}}).first->second;
    if (Value* value = overlayValue(path, name)) {
        value->deleted = true;
    } else {
        // A value known only to the real hive gets a mark of its own, which hides it from later
        // reads.
        key.values.push_back({std::string(name), 0, {}, true});
    }
    if (written_) written_(describeKey(path), std::string(name), {}, true);
}

int32_t DryRunHive::createKey(std::string_view path, uint32_t access,
                              std::unique_ptr<RegistryKey>& key) {
    std::string normal;
    if (!normalise(path, normal)) return kRegBadPathname;
    std::unique_ptr<RegistryKey> base;
    // A hive that cannot be read at all fails here as it would fail a real write.
    if (base_.openKey(normal, access, base) == kRegBadDatabase) return kRegBadDatabase;
    if (!base) {
        // Made in memory, with every missing parent, as the store would make them.
        size_t end = 0;
        // For "A\B\C" the passes test "A", "A\B" and "A\B\C", the last when find returns npos and
        // substr takes the whole path. Levels that already exist in either place get no new entry.
        do {
            end = normal.find('\\', end);
            const std::string parent = normal.substr(0, end);
            if (!parent.empty() && !overlayKey(parent) && !baseHasKey(parent)) {
                keys_.try_emplace(folded(parent), Key{parent, {}});
            }
            if (end != std::string::npos) ++end;
        } while (end != std::string::npos);
    }
    key = std::make_unique<DryRunKey>(*this, normal, std::move(base));
    return kRegSuccess;
}

int32_t DryRunHive::openKey(std::string_view path, uint32_t access,
                            std::unique_ptr<RegistryKey>& key) {
    std::string normal;
    if (!normalise(path, normal)) return kRegBadPathname;
    std::unique_ptr<RegistryKey> base;
    const int32_t status = base_.openKey(normal, access, base);
    // A key in the layer opens even when the real hive refuses or lacks it. Otherwise the real
    // status is passed on, and success without a key counts as not found.
    if (!base && !overlayKey(normal)) return status == kRegSuccess ? kRegNotFound : status;
    key = std::make_unique<DryRunKey>(*this, normal, std::move(base));
    return kRegSuccess;
}

int32_t DryRunHive::deleteKeyTree(std::string_view /*path*/) {
    return kRegAccessDenied;
}

}  // namespace chromaset
