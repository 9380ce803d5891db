// SPDX-License-Identifier: MIT
// The registry of a dry run: reads see the real hive with this run's writes laid over it,
// and writes stay in memory, so that the run goes on exactly as a real one would (a package
// it registers is found registered a moment later) while nothing reaches the hive file. Each
// write is handed to a callback, which the run's summary lists. Deleting a key tree is
// refused: a run never does it.
//
// Key and value names are compared here without regard to ASCII letter case; the layer
// holds only what one run writes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/util/registry/registry.h"

namespace chromaset {

class DryRunHive : public RegistryHive {
  public:
    // `written` hears each write: the key with the root's name, the value's name, its data
    // as text (a REG_SZ without its final NUL), and whether it was a deletion.
    using WriteListener = std::function<void(const std::string& key, const std::string& name,
                                             const std::string& data, bool deleted)>;
    DryRunHive(RegistryHive& base, WriteListener written);

    int32_t createKey(std::string_view path, uint32_t access,
                      std::unique_ptr<RegistryKey>& key) override;
    int32_t openKey(std::string_view path, uint32_t access,
                    std::unique_ptr<RegistryKey>& key) override;
    int32_t deleteKeyTree(std::string_view path) override;
    void flush() override {}
    // Its reads are the base hive's where no write of its own covers them.
    void beginReads() override { base_.beginReads(); }
    void endReads() override { base_.endReads(); }

  private:
    friend class DryRunKey;
    struct Value {
        std::string name;
        uint32_t type = 0;
        std::string data;
        bool deleted = false;
    };
    struct Key {
        std::string path;  // as first spelt, levels joined by one backslash
        std::vector<Value> values;
    };

    // The levels of `path` joined by single backslashes; false for a leading backslash.
    static bool normalise(std::string_view path, std::string& normal);
    static std::string folded(std::string_view text);
    bool baseHasKey(const std::string& path) const;
    Key* overlayKey(const std::string& path);
    Value* overlayValue(const std::string& path, std::string_view name);
    void setValue(const std::string& path, std::string_view name, uint32_t type,
                  std::string_view data);
    void deleteValue(const std::string& path, std::string_view name);
    std::string describeKey(const std::string& path) const;

    RegistryHive& base_;
    WriteListener written_;
    std::map<std::string, Key> keys_;  // by folded path: the keys this run made or wrote in
};

}  // namespace chromaset
