// SPDX-License-Identifier: MIT
// The registry replacement store: one SQLite file per hive. Opening a hive creates nothing;
// the file (0600) and its missing folders (0700) are made at the first write, and a read of
// a missing file finds no key. Every operation is its own transaction, durable against a
// crash of any process once it returns; several processes may share one hive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/registry/registry.h"

namespace chromaset {

class HiveDatabase;

class SqliteHive : public RegistryHive {
  public:
    explicit SqliteHive(std::string file);
    ~SqliteHive() override;

    // Keys open with read access whatever the mask asks; writes through a key of a hive
    // that cannot be written give kRegAccessDenied.
    int32_t createKey(std::string_view path, uint32_t access,
                      std::unique_ptr<RegistryKey>& key) override;
    int32_t openKey(std::string_view path, uint32_t access,
                    std::unique_ptr<RegistryKey>& key) override;
    // The empty path deletes every key and value of the hive, keeping the root.
    int32_t deleteKeyTree(std::string_view path) override;
    void flush() override;
    // flush() with its outcome: kRegSuccess once every write made so far is durable.
    int32_t syncWrites();
    // For a process that writes little and ends: the hive's log stays beside its file between
    // processes, and flush() syncs only the log (see HiveDatabase).
    void keepLogBetweenProcesses();

    int32_t beginTransaction() override { return begin(); }
    int32_t commitTransaction() override { return commit(); }
    void rollbackTransaction() override { rollback(); }
    // One read transaction: the reads share one snapshot and one lock of the log's index.
    void beginReads() override;
    void endReads() override;

    // One transaction around many operations (an import, a package's registration): they all
    // happen or none. It takes the hive's write lock at once, so that what it reads stays
    // true until it commits.
    int32_t begin();
    // Makes the transaction's pages durable in the log without committing it (a full file
    // system fails here, while a rollback still undoes everything).
    int32_t prepareCommit();
    int32_t commit();
    void rollback();

    const std::string& file() const;

  private:
    // Follows the levels as far as they exist: `found` of them, ending at key `id`.
    int32_t resolve(const std::vector<std::string_view>& levels, std::size_t& found, int64_t& id);

    std::shared_ptr<HiveDatabase> db_;
};

std::unique_ptr<RegistryHive> openSqliteHive(const std::string& file);

// $CHROMASET_HKCU, by default ${XDG_CONFIG_HOME:-$HOME/.config}/chromaset/hkcu.sqlite.
std::string currentUserHivePath();
// $CHROMASET_HKLM, by default CHROMASET_MACHINE_HIVE, a build setting
// (/var/lib/chromaset/hklm.sqlite unless a packager chose another file).
std::string localMachineHivePath();

// The text that starts the one line printed about a hive file that cannot be read
// ("Chromaset: " unless set).
void setHiveMessagePrefix(std::string prefix);

}  // namespace chromaset
