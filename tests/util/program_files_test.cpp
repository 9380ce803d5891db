// getProgramFilesFolder over a small in-memory machine hive.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/util/files/disk_util.h"

namespace chromaset {
namespace {

using Values = std::map<std::string, std::pair<uint32_t, std::string>, std::less<>>;

class MemoryKey : public RegistryKey {
  public:
    explicit MemoryKey(Values& values) : values_(values) {}
    int32_t queryValueInfo(std::string_view name, uint32_t& type, uint32_t& size) override {
        auto it = values_.find(name);
        if (it == values_.end()) return kRegNotFound;
        type = it->second.first;
        size = static_cast<uint32_t>(it->second.second.size());
        return kRegSuccess;
    }
    int32_t queryValue(std::string_view name, uint32_t& type, std::string& data) override {
        auto it = values_.find(name);
        if (it == values_.end()) return kRegNotFound;
        type = it->second.first;
        data = it->second.second;
        return kRegSuccess;
    }
    int32_t setValue(std::string_view name, uint32_t type, std::string_view data) override {
        values_[std::string(name)] = {type, std::string(data)};
        return kRegSuccess;
    }
    int32_t deleteValue(std::string_view name) override {
        auto it = values_.find(name);
        if (it == values_.end()) return kRegNotFound;
        values_.erase(it);
        return kRegSuccess;
    }
    int32_t enumSubKey(uint32_t, std::string&) override { return kRegNoMoreItems; }
    int32_t enumValue(uint32_t, std::string&, uint32_t&, std::string&) override {
        return kRegNoMoreItems;
    }

  private:
    Values& values_;
};

class MemoryHive : public RegistryHive {
  public:
    int32_t createKey(std::string_view path, uint32_t, std::unique_ptr<RegistryKey>& key) override {
        key = std::make_unique<MemoryKey>(keys_[std::string(path)]);
        return kRegSuccess;
    }
    int32_t openKey(std::string_view path, uint32_t, std::unique_ptr<RegistryKey>& key) override {
        auto it = keys_.find(std::string(path));
        if (it == keys_.end()) return kRegNotFound;
        key = std::make_unique<MemoryKey>(it->second);
        return kRegSuccess;
    }
    int32_t deleteKeyTree(std::string_view path) override {
        return keys_.erase(std::string(path)) ? kRegSuccess : kRegNotFound;
    }
    void flush() override {}

    std::map<std::string, Values> keys_;
};

constexpr std::string_view kVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

TEST(GetProgramFilesFolder, EndsTheStoredFolderInASeparator) {
    const struct {
        std::string stored;
        std::string expected;
    } cases[] = {
        {"/opt/programs", "/opt/programs/"},
        {"/opt/programs/", "/opt/programs/"},
        {"\"/opt/program files\"", "\"/opt/program files/\""},
    };
    for (const auto& c : cases) {
        MemoryHive machine;
        machine.keys_[std::string(kVersionKey)]["ProgramFilesDir"] = {REG_SZ, c.stored + '\0'};
        EXPECT_EQ(getProgramFilesFolder(machine), c.expected) << c.stored;
    }
}

TEST(GetProgramFilesFolder, PassesOnTheFailedReadText) {
    MemoryHive machine;
    EXPECT_EQ(getProgramFilesFolder(machine), "-1/");
    machine.keys_[std::string(kVersionKey)]["Other"] = {REG_SZ, std::string("x\0", 2)};
    EXPECT_EQ(getProgramFilesFolder(machine), "-1/");
}

}  // namespace
}  // namespace chromaset
