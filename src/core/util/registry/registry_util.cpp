// SPDX-License-Identifier: MIT
#include "core/util/registry/registry_util.h"

#include <cmath>
#include <string>

#include "core/util/text/event_log.h"
#include "core/util/text/numeric_value.h"

namespace chromaset {
namespace {

// One spelling of a key for the log, whatever the caller's: the root's name first, and no
// final backslash (which the store ignores).
std::string describe(const RegistryHive& hive, std::string_view keyPath, std::string_view name) {
    while (!keyPath.empty() && keyPath.back() == '\\') keyPath.remove_suffix(1);
    // With root "HKCU", path "Software\X\" and name "N" the result is "HKCU\Software\X" value "N",
    // quotes included.
    std::string text = "\"";
    if (!hive.rootName().empty()) {
        text += hive.rootName();
        if (!keyPath.empty()) text += '\\';
    }
    text += keyPath;
    text += "\" value \"";
    text += name;
    text += "\"";
    return text;
}

// The 4 little-endian bytes of a REG_DWORD holding the numeric value of `value`. Values from
// -2^31 to 2^32-1 are stored as their 32-bit pattern; others cannot be stored.
bool dwordBytes(std::string_view value, std::string& bytes) {
    const double number = roundHalfEven(numericValue(value));
    // Must come before the casts, because converting a NaN or an out-of-range double to an integer
    // is undefined. The limits apply to the rounded number.
    if (!std::isfinite(number) || number < -2147483648.0 || number > 4294967295.0) return false;
    // Goes through a signed 64-bit integer because a negative double cannot be converted directly
    // to an unsigned type. Both -1 and 4294967295 end as the pattern FFFFFFFF.
    const auto bits = static_cast<uint32_t>(static_cast<int64_t>(number));
    bytes.assign(4, '\0');
    // Shifting makes the byte order independent of the machine: 300 is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return true;
}

// Gives the statuses a step can act on a readable cause; others appear by number.
class RegistryCategory : public std::error_category {
  public:
    const char* name() const noexcept override { return "registry"; }
    std::string message(int status) const override {
        switch (status) {
            case kRegAccessDenied:
                return "the registry file or its folder cannot be written, or another process "
                       "keeps the file locked";
            case kRegBadDatabase:
                return "the registry file is damaged or cannot be opened";
            case kRegDiskFull:
                return "the disk that holds the registry file is full";
            default:
                return "registry status " + std::to_string(status);
        }
    }
};

}  // namespace

const std::error_category& registryCategory() {
    // Error categories are compared by address, so every error must refer to this one object. It
    // is made at the first call.
    static const RegistryCategory category;
    return category;
}

std::error_code registryError(int32_t status) {
    // The default error_code has value 0 and tests false, so callers can check the result
    // directly.
    if (status == kRegSuccess) return {};
    return {static_cast<int>(status), registryCategory()};
}

std::error_code storeRegValue(std::string_view keyPath, RegistryHive& hive, std::string_view name,
                              std::string_view value) {
    return registryError(writeRegValue(keyPath, hive, name, value));
}

// Compares the spellings the enumeration returns instead of opening the subkey, because a hive may
// look names up without regard to case. A subkey stored as "Foo" is not found as "foo".
bool hasSubKey(std::string_view keyPath, RegistryHive& hive, std::string_view name) {
    std::unique_ptr<RegistryKey> key;
    hive.openKey(keyPath, kKeyReadWriteAccess, key);
    if (!key) return false;
    std::string subKey;
    for (uint32_t index = 0; key->enumSubKey(index, subKey) == kRegSuccess; ++index) {
        if (subKey == name) return true;
        subKey.clear();
    }
    return false;
}

int32_t writeOpenKeyValue(RegistryKey* key, std::string_view name, uint32_t type,
                          std::string_view value) {
    std::string data;
    if (type == REG_SZ) {
        data.assign(value);
        // The terminator counts towards the stored size: "abc" takes 4 bytes and an empty text 1,
        // which keeps it distinct from a value of size 0.
        data.push_back('\0');
    } else if (type == REG_DWORD) {
        if (!dwordBytes(value, data)) return kRegInvalidParameter;
    } else {
        return kRegSuccess;
    }
    // Checked after the conversion, so an unusable number is reported as kRegInvalidParameter even
    // without a key, and an unsupported type returns success without needing one.
    if (!key) return kRegInvalidHandle;
    return key->setValue(name, type, data);
}

int32_t writeRegValue(std::string_view keyPath, RegistryHive& hive, std::string_view name,
                      std::string_view value, uint32_t type) {
    // The key is created before the value is converted, so it exists afterwards even if the text
    // turns out not to fit a REG_DWORD.
    std::unique_ptr<RegistryKey> key;
    const int32_t opened = hive.createKey(keyPath, kKeyReadWriteAccess, key);
    // Without a key the reason is the opening's.
    const int32_t status =
        !key && opened != kRegSuccess ? opened : writeOpenKeyValue(key.get(), name, type, value);
    // Closes the key before the log entry is put together.
    key.reset();
    std::string entry =
        "write " + describe(hive, keyPath, name) + " = \"" + std::string(value) + "\"";
    entry += type == REG_SZ ? " (REG_SZ)" : type == REG_DWORD ? " (REG_DWORD)" : " (not written)";
    if (status != kRegSuccess) entry += " failed, status " + std::to_string(status);
    logEvent("registry", entry);
    return status;
}

// Leaves the caller's text unchanged when the value is missing, has size 0 or is of another type,
// so pass in an empty string to tell these from a real text.
int32_t readOpenKeyValue(RegistryKey* key, std::string_view name, std::string& value) {
    if (!key) return kRegInvalidHandle;
    uint32_t type = 0;
    uint32_t size = 0;
    int32_t status = key->queryValueInfo(name, type, size);
    if (status != kRegSuccess) return status;
    std::string data;
    if (type == REG_SZ) {
        // A stored size of 0 reads as nothing, with success.
        if (size == 0) return kRegSuccess;
        status = key->queryValue(name, type, data);
        // The type is checked again because the value may change between the two queries. The text
        // is then cleared, yet the status may still be success.
        if (status != kRegSuccess || type != REG_SZ || data.empty()) {
            value.clear();
            return status;
        }
        // The last character is the terminator only when it is a NUL: a text stored without
        // one keeps all its characters.
        if (data.back() == '\0') data.pop_back();
        value = std::move(data);
        return kRegSuccess;
    }
    if (type == REG_DWORD) {
        // Larger data is refused, not cut, with the status the Windows registry gives for a buffer
        // that is too small.
        if (size > 4) return kRegMoreData;
        status = key->queryValue(name, type, data);
        if (status != kRegSuccess) return status;
        // Fewer than 4 stored bytes land in the low bytes of a zeroed number, as a fetch
        // into a 4-byte buffer leaves them.
        uint32_t bits = 0;
        // The bytes FF FF FF FF read as "-1", and a single byte 05 reads as "5".
        for (std::size_t i = 0; i < data.size() && i < 4; ++i)
            bits |= static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << (8 * i);
        // The value is the signed 32-bit integer the 4 bytes hold.
        value = std::to_string(static_cast<int32_t>(bits));
        return kRegSuccess;
    }
    // Not a registry status: it marks a type that has no text form here.
    return -1;
}

namespace {

std::string readValueOfKey(RegistryKey* key, std::string_view name) {
    std::string value;
    readOpenKeyValue(key, name, value);
    value = stripTrailingNuls(std::move(value));
    return value.empty() ? std::string(kRegReadFailed) : value;
}

}  // namespace

std::string readRegValue(std::string_view keyPath, RegistryHive& hive, std::string_view name) {
    std::unique_ptr<RegistryKey> key;
    hive.openKey(keyPath, kKeyReadWriteAccess, key);
    return readValueOfKey(key.get(), name);
}

RegistryKeyReader::RegistryKeyReader(std::string_view keyPath, RegistryHive& hive) : hive_(hive) {
    hive_.beginReads();
    hive_.openKey(keyPath, kKeyReadWriteAccess, key_);
}

RegistryKeyReader::~RegistryKeyReader() {
    key_.reset();
    hive_.endReads();
}

std::string RegistryKeyReader::read(std::string_view name) {
    return readValueOfKey(key_.get(), name);
}

void deleteRegValue(std::string_view keyPath, RegistryHive& hive, std::string_view name) {
    std::unique_ptr<RegistryKey> key;
    hive.openKey(keyPath, kKeyReadWriteAccess, key);
    // A key that did not open counts as a value that is not there.
    const int32_t status = key ? key->deleteValue(name) : kRegNotFound;
    key.reset();
    std::string entry = "delete " + describe(hive, keyPath, name);
    if (status == kRegNotFound)
        entry += ": not there";
    else if (status != kRegSuccess)
        entry += " failed, status " + std::to_string(status);
    logEvent("registry", entry);
}

void createRegKey(std::string_view keyPath, RegistryHive& hive) {
    // The key object only receives the handle and closes it on return; the status is dropped and
    // nothing is logged.
    std::unique_ptr<RegistryKey> key;
    hive.createKey(keyPath, kKeyReadWriteAccess, key);
}

// Removes NULs only from the end, so those inside the text stay.
std::string stripTrailingNuls(std::string text) {
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

}  // namespace chromaset
