// SPDX-License-Identifier: MIT
#include "platform/win32/registry/win32_registry.h"

#include <winternl.h>

#include <cstring>
#include <utility>

#include "platform/registry/key_names.h"
#include "platform/win32/wide_text.h"

// The native call behind RegSetValueExW, which stores a value's bytes as they are given.
extern "C" NTSTATUS NTAPI NtSetValueKey(HANDLE key, PUNICODE_STRING name, ULONG titleIndex,
                                        ULONG type, PVOID data, ULONG size);

namespace chromaset {
namespace {

// Puts registry keys behind the program's key interface: names and string data are UTF-8 towards
// the caller and UTF-16 in the registry, while other types pass through as raw bytes. The hive
// opens, creates and deletes keys below its root and hands out key objects that read and write
// values. Changes reach the registry at once, even in a transaction. Between begin and commit each
// change first records an undo step in the hive's list, which rollback runs backwards and commit
// discards.
bool isStringType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The stored UTF-16 bytes of a string value as UTF-8 bytes: every unit converted, NULs
// included; an odd last byte cannot be a unit and goes.
std::string utf8OfStored(const std::string& stored) {
    // Integer division drops the odd byte: 5 stored bytes give 2 units, and only 4 bytes are
    // copied.
    std::wstring units(stored.size() / 2, L'\0');
    if (!units.empty()) std::memcpy(units.data(), stored.data(), units.size() * 2);
    return win32::narrow(units);
}

// Adds no terminator of its own, so "ab" becomes 4 bytes; writeRaw then has to store such data
// without completing it.
std::string storedOfUtf8(std::string_view data) {
    const std::wstring units = win32::wide(data);
    return std::string(reinterpret_cast<const char*>(units.data()), units.size() * 2);
}

// A value as stored, for putting it back.
struct RawValue {
    // False means the value did not exist, and undoing then deletes it instead of writing it.
    bool present = false;
    DWORD type = 0;
    std::string bytes;
};

LONG readRaw(HKEY key, const std::wstring& name, DWORD& type, std::string& bytes) {
    DWORD size = 0;
    // With no buffer the call reports only the type and the size in bytes.
    LONG status = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
    for (int attempt = 0; status == ERROR_SUCCESS && attempt < 4; ++attempt) {
        bytes.assign(size, '\0');
        status = RegQueryValueExW(key, name.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(bytes.data()), &size);
        // The value grew between the two calls. The failed call has put the new size in `size`,
        // and setting the status back to success lets the loop try again with a larger buffer.
        if (status == ERROR_MORE_DATA) {
            status = ERROR_SUCCESS;
            continue;
        }
        // The value may also have shrunk, so the bytes are cut to what was really read.
        if (status == ERROR_SUCCESS) bytes.resize(size);
        return status;
    }
    return status;
}

RawValue rawValue(HKEY key, const std::wstring& name) {
    RawValue value;
    value.present = readRaw(key, name, value.type, value.bytes) == ERROR_SUCCESS;
    return value;
}

LONG writeRaw(HKEY key, const std::wstring& name, DWORD type, const std::string& bytes) {
    // A terminated string ends in a zero unit, that is two zero bytes. "ab" without its NUL is 61
    // 00 62 00: the last byte is 0 but the one before is 62, so it counts as unterminated. Empty
    // data does not, and takes the ordinary call.
    const bool unterminated = isStringType(type) && bytes.size() >= 2 &&
                              (bytes[bytes.size() - 1] != 0 || bytes[bytes.size() - 2] != 0);
    // An odd length can come only from bytes read earlier and now put back by an undo, since
    // storedOfUtf8 yields whole units.
    if (unterminated || (isStringType(type) && bytes.size() % 2 == 1)) {
        // RegSetValueExW may complete a string without its NUL; the native call stores the
        // bytes exactly as given, as the program's registry contract asks.
        UNICODE_STRING valueName;
        valueName.Buffer = const_cast<wchar_t*>(name.c_str());
        // UNICODE_STRING counts bytes, not characters, and leaves out the NUL: a name of 4
        // characters has length 8.
        valueName.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
        valueName.MaximumLength = valueName.Length;
        const NTSTATUS status =
            NtSetValueKey(key, &valueName, 0, type, const_cast<char*>(bytes.data()),
                          static_cast<ULONG>(bytes.size()));
        // The native call returns an NTSTATUS, which is translated so that callers see the same
        // error codes from both branches.
        return status == 0 ? ERROR_SUCCESS : static_cast<LONG>(RtlNtStatusToDosError(status));
    }
    return RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size()));
}

// A key with everything below it, for putting a deleted tree back.
struct KeySnapshot {
    // The last level only, not a path; restore creates it under the handle of its parent.
    std::wstring name;
    std::vector<std::pair<std::wstring, RawValue>> values;
    std::vector<KeySnapshot> children;
};

// Copies the values of the key first, then calls itself for each subkey. It only reads, so the
// indexes stay steady while it counts up.
void snapshot(HKEY key, KeySnapshot& into) {
    for (DWORD index = 0;; ++index) {
        // Value names can have 16383 characters, plus the NUL.
        std::wstring name(16384, L'\0');
        // Goes in as the room in the buffer and comes back as the name's length without the NUL,
        // so it is set afresh for each call.
        DWORD length = static_cast<DWORD>(name.size());
        if (RegEnumValueW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        name.resize(length);
        RawValue value = rawValue(key, name);
        into.values.emplace_back(std::move(name), std::move(value));
    }
    for (DWORD index = 0;; ++index) {
        // Key names are limited to 255 characters, plus the NUL.
        std::wstring name(256, L'\0');
        DWORD length = static_cast<DWORD>(name.size());
        if (RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        name.resize(length);
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, name.c_str(), 0, KEY_READ, &child) != ERROR_SUCCESS) continue;
        KeySnapshot sub;
        sub.name = name;
        snapshot(child, sub);
        RegCloseKey(child);
        into.children.push_back(std::move(sub));
    }
}

// Creates the key, or opens it if it is there, then writes its values and descends. The parent
// comes before its children because each child is created through the parent's handle. Going
// through writeRaw brings back unterminated strings byte for byte.
void restore(HKEY parent, const KeySnapshot& tree) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(parent, tree.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    for (const auto& [name, value] : tree.values) writeRaw(key, name, value.type, value.bytes);
    for (const KeySnapshot& child : tree.children) restore(key, child);
    RegCloseKey(key);
}

// The levels of a key path joined by single backslashes, or the status that refuses it.
int32_t normalisedPath(std::string_view path, std::wstring& joined) {
    std::vector<std::string_view> levels;
    if (const int32_t status = splitKeyPath(path, levels); status != kRegSuccess) return status;
    std::string text;
    for (const std::string_view level : levels) {
        // The separator goes before each level but the first. A path without levels leaves the
        // text empty, which stands for the root itself.
        if (!text.empty()) text += '\\';
        text += level;
    }
    joined = win32::wide(text);
    return kRegSuccess;
}

// Owns its handle and closes it on destruction, so copying is forbidden: two copies would close
// the same handle twice. It keeps a reference to the hive for recording undo steps, so the hive
// must outlive it.
class Win32Key : public RegistryKey {
  public:
    Win32Key(Win32RegistryHive& hive, HKEY key) : hive_(hive), key_(key) {}
    ~Win32Key() override { RegCloseKey(key_); }
    Win32Key(const Win32Key&) = delete;
    Win32Key& operator=(const Win32Key&) = delete;

    // Reads the whole value, because the size reported is that of the converted data: "ab" with
    // its NUL is stored in 6 bytes but reported as 3.
    int32_t queryValueInfo(std::string_view name, uint32_t& type, uint32_t& size) override {
        std::string data;
        const int32_t status = queryValue(name, type, data);
        if (status == kRegSuccess) size = static_cast<uint32_t>(data.size());
        return status;
    }

    int32_t queryValue(std::string_view name, uint32_t& type, std::string& data) override {
        DWORD stored = 0;
        std::string bytes;
        const LONG status = readRaw(key_, win32::wide(name), stored, bytes);
        // On failure `type` and `data` keep what the caller had in them.
        if (status != ERROR_SUCCESS) return static_cast<int32_t>(status);
        type = stored;
        data = isStringType(stored) ? utf8OfStored(bytes) : std::move(bytes);
        return kRegSuccess;
    }

    int32_t setValue(std::string_view name, uint32_t type, std::string_view data) override {
        const std::wstring wideName = win32::wide(name);
        // Must come before the write, while the old value can still be read.
        noteOldValue(wideName);
        const std::string bytes = isStringType(type) ? storedOfUtf8(data) : std::string(data);
        return static_cast<int32_t>(writeRaw(key_, wideName, type, bytes));
    }

    int32_t deleteValue(std::string_view name) override {
        const std::wstring wideName = win32::wide(name);
        noteOldValue(wideName);
        return static_cast<int32_t>(RegDeleteValueW(key_, wideName.c_str()));
    }

    // An index past the last subkey returns the registry's own status, which is how a caller finds
    // the end.
    int32_t enumSubKey(uint32_t index, std::string& name) override {
        std::wstring buffer(256, L'\0');
        DWORD length = static_cast<DWORD>(buffer.size());
        const LONG status =
            RegEnumKeyExW(key_, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) return static_cast<int32_t>(status);
        buffer.resize(length);
        name = win32::narrow(buffer);
        return kRegSuccess;
    }

    int32_t enumValue(uint32_t index, std::string& name, uint32_t& type,
                      std::string& data) override {
        std::wstring buffer(16384, L'\0');
        DWORD length = static_cast<DWORD>(buffer.size());
        const LONG status =
            RegEnumValueW(key_, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) return static_cast<int32_t>(status);
        buffer.resize(length);
        name = win32::narrow(buffer);
        // The enumeration supplies only the name; type and data are then read by that name, so
        // strings are converted as in queryValue.
        return queryValue(name, type, data);
    }

  private:
    // Records how to put one value back as it is now. Outside a transaction it does nothing.
    void noteOldValue(const std::wstring& name) {
        if (!hive_.inTransaction()) return;
        HKEY key = nullptr;
        // A handle of its own, since the undo may run after this key is closed.
        if (RegOpenKeyExW(key_, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return;
        auto old = std::make_shared<RawValue>(rawValue(key, name));
        // std::function needs copyable captures, so the handle is shared; it is closed when the
        // last copy of the undo step goes, after a commit or rollback clears the list.
        auto handle =
            std::shared_ptr<void>(key, [](void* k) { RegCloseKey(static_cast<HKEY>(k)); });
        hive_.noteUndo([handle, name, old] {
            const HKEY target = static_cast<HKEY>(handle.get());
            if (old->present) {
                writeRaw(target, name, old->type, old->bytes);
            } else {
                RegDeleteValueW(target, name.c_str());
            }
        });
    }

    Win32RegistryHive& hive_;
    HKEY key_;
};

// Zero stands for read access; other masks pass through unchanged.
REGSAM samOf(uint32_t access) {
    // The program's masks are the registry's own numbers.
    return static_cast<REGSAM>(access == 0 ? KEY_READ : access);
}

}  // namespace

Win32RegistryHive::Win32RegistryHive(HKEY root, std::string rootName) : root_(root) {
    setRootName(std::move(rootName));
}

// Undo steps still listed are dropped without being run, and root_ is not closed here.
Win32RegistryHive::~Win32RegistryHive() = default;

int32_t Win32RegistryHive::createKey(std::string_view path, uint32_t access,
                                     std::unique_ptr<RegistryKey>& key) {
    std::wstring joined;
    if (const int32_t status = normalisedPath(path, joined); status != kRegSuccess) return status;
    // An empty path is the root, which is not created and so needs no undo.
    if (inTransaction_ && !joined.empty()) {
        // The first level that does not exist yet is what the undo deletes.
        std::wstring prefix;
        size_t start = 0;
        // Probes ever longer prefixes. For "A\B\C" with only A present, "A" opens, "A\B" does not,
        // and the undo deletes "A\B" with C inside it. If all levels exist, start ends up one past
        // the length and nothing is recorded.
        while (start <= joined.size()) {
            size_t end = joined.find(L'\\', start);
            if (end == std::wstring::npos) end = joined.size();
            prefix = joined.substr(0, end);
            HKEY probe = nullptr;
            if (RegOpenKeyExW(root_, prefix.c_str(), 0, KEY_READ, &probe) != ERROR_SUCCESS) {
                const HKEY root = root_;
                noteUndo([root, prefix] { RegDeleteTreeW(root, prefix.c_str()); });
                break;
            }
            RegCloseKey(probe);
            start = end + 1;
        }
    }
    HKEY handle = nullptr;
    LONG status = RegCreateKeyExW(root_, joined.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  samOf(access), nullptr, &handle, nullptr);
    // A key that exists but refuses the requested access is opened for reading instead; writes
    // through that handle then fail with their own status.
    if (status == ERROR_ACCESS_DENIED) {
        status = RegOpenKeyExW(root_, joined.c_str(), 0, KEY_READ, &handle);
    }
    if (status != ERROR_SUCCESS) return static_cast<int32_t>(status);
    // The key object takes over the handle and closes it.
    key = std::make_unique<Win32Key>(*this, handle);
    return kRegSuccess;
}

int32_t Win32RegistryHive::openKey(std::string_view path, uint32_t access,
                                   std::unique_ptr<RegistryKey>& key) {
    std::wstring joined;
    if (const int32_t status = normalisedPath(path, joined); status != kRegSuccess) return status;
    HKEY handle = nullptr;
    LONG status = RegOpenKeyExW(root_, joined.c_str(), 0, samOf(access), &handle);
    if (status == ERROR_ACCESS_DENIED) {
        // Reads need read access only.
        status = RegOpenKeyExW(root_, joined.c_str(), 0, KEY_READ, &handle);
    }
    if (status != ERROR_SUCCESS) return static_cast<int32_t>(status);
    key = std::make_unique<Win32Key>(*this, handle);
    return kRegSuccess;
}

int32_t Win32RegistryHive::deleteKeyTree(std::string_view path) {
    std::wstring joined;
    if (const int32_t status = normalisedPath(path, joined); status != kRegSuccess) return status;
    // The root itself is never deleted.
    if (joined.empty()) return kRegAccessDenied;
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(root_, joined.c_str(), 0, KEY_READ, &key);
    // A missing key returns here, before any undo step is recorded.
    if (status != ERROR_SUCCESS) return static_cast<int32_t>(status);
    if (inTransaction_) {
        auto tree = std::make_shared<KeySnapshot>();
        // Restored under its parent with the spelling the key has now.
        const size_t slash = joined.rfind(L'\\');
        // "Software\App" splits into the parent "Software" and the name "App"; a single level has
        // an empty parent, meaning the root.
        const std::wstring parent = slash == std::wstring::npos ? L"" : joined.substr(0, slash);
        tree->name = slash == std::wstring::npos ? joined : joined.substr(slash + 1);
        // Has to run before the deletion below, as the undo has no other source for the contents.
        snapshot(key, *tree);
        const HKEY root = root_;
        noteUndo([root, parent, tree] {
            HKEY above = nullptr;
            if (RegCreateKeyExW(root, parent.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_ALL_ACCESS, nullptr, &above, nullptr) != ERROR_SUCCESS)
                return;
            restore(above, *tree);
            RegCloseKey(above);
        });
    }
    RegCloseKey(key);
    status = RegDeleteTreeW(root_, joined.c_str());
    if (status != ERROR_SUCCESS) return static_cast<int32_t>(status);
    // Some registries leave the key itself after emptying it.
    const LONG removed = RegDeleteKeyW(root_, joined.c_str());
    // Not found is the usual result when the tree call has already removed the key, so it counts
    // as success.
    if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND)
        return static_cast<int32_t>(removed);
    return kRegSuccess;
}

void Win32RegistryHive::flush() {
    RegFlushKey(root_);
}

// Transactions do not nest: a second begin forgets the undo steps of the first, whose changes then
// stay.
int32_t Win32RegistryHive::begin() {
    undo_.clear();
    inTransaction_ = true;
    return kRegSuccess;
}

// The changes are already in the registry, so committing only discards the way back and flushes.
int32_t Win32RegistryHive::commit() {
    inTransaction_ = false;
    undo_.clear();
    flush();
    return kRegSuccess;
}

void Win32RegistryHive::rollback() {
    inTransaction_ = false;
    // Newest first, so each step meets the state it was recorded in. If a key was created and then
    // given a value, the value is undone before the key is deleted; a value set twice ends with
    // its first content.
    for (auto undo = undo_.rbegin(); undo != undo_.rend(); ++undo) (*undo)();
    undo_.clear();
    flush();
}

// Does not check for a transaction itself; callers do so before they gather the old state.
void Win32RegistryHive::noteUndo(std::function<void()> undo) {
    undo_.push_back(std::move(undo));
}

// HKEY_CURRENT_USER is a predefined handle that needs no opening or closing, which is why the hive
// can simply hold it.
std::unique_ptr<Win32RegistryHive> openCurrentUserHive() {
    return std::make_unique<Win32RegistryHive>(HKEY_CURRENT_USER, "HKCU");
}

std::unique_ptr<Win32RegistryHive> openLocalMachineHive() {
    return std::make_unique<Win32RegistryHive>(HKEY_LOCAL_MACHINE, "HKLM");
}

}  // namespace chromaset
