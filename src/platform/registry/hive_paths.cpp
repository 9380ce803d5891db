// SPDX-License-Identifier: MIT
// Where the two hive files live.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/registry/sqlite_hive.h"

namespace chromaset {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeFolder() {
    std::string home = environment("HOME");
    if (!home.empty()) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

}  // namespace

std::string currentUserHivePath() {
    if (std::string file = environment("CHROMASET_HKCU"); !file.empty()) return file;
    std::string config = environment("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
    if (config.empty() || config.front() != '/') config = homeFolder() + "/.config";
    return config + "/chromaset/hkcu.sqlite";
}

std::string localMachineHivePath() {
    if (std::string file = environment("CHROMASET_HKLM"); !file.empty()) return file;
    return CHROMASET_MACHINE_HIVE;
}

}  // namespace chromaset
