// SPDX-License-Identifier: MIT
// Feeds value data to RegistryUtil's reads and writes through a key of an in-memory hive. The
// first byte picks the case: a REG_SZ text written and read back, a REG_DWORD text written and
// read back, or raw data of a type (the second byte) stored as a hive may hold it and read.
// What holds for every input: a text reads back as written less its trailing NULs ("-1" for
// nothing); a number reads back as the 32-bit integer it rounds to; terminated REG_SZ data
// reads as its text; REG_DWORD data of up to 4 bytes reads as the integer of its bytes; any
// other type reads as "-1".
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/util/registry/registry.h"
#include "core/util/registry/registry_util.h"
#include "core/util/text/numeric_value.h"
#include "support/memory_registry.h"

namespace {

using namespace chromaset;

void check(bool holds) {
    if (!holds) std::abort();
}

constexpr std::string_view kKey = "Software\\Fuzz";
constexpr std::string_view kName = "value";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    test::MemoryHive hive;
    switch (data[0] % 3) {
        case 0: {
            writeRegValue(kKey, hive, kName, rest, REG_SZ);
            const std::string expected = stripTrailingNuls(std::string(rest));
            check(readRegValue(kKey, hive, kName) ==
                  (expected.empty() ? std::string(kRegReadFailed) : expected));
            break;
        }
        case 1: {
            writeRegValue(kKey, hive, kName, rest, REG_DWORD);
            const double number = roundHalfEven(numericValue(rest));
            if (std::isfinite(number) && number >= -2147483648.0 && number <= 4294967295.0) {
                const auto bits = static_cast<uint32_t>(static_cast<int64_t>(number));
                check(readRegValue(kKey, hive, kName) ==
                      std::to_string(static_cast<int32_t>(bits)));
            } else {
                check(readRegValue(kKey, hive, kName) == kRegReadFailed);
            }
            break;
        }
        default: {
            const uint32_t type = data[1] % 12;
            hive.put(kKey, kName, type, rest);
            const std::string value = readRegValue(kKey, hive, kName);
            if (type == REG_SZ && !rest.empty() && rest.back() == '\0') {
                const std::string text = stripTrailingNuls(std::string(rest));
                check(value == (text.empty() ? std::string(kRegReadFailed) : text));
            } else if (type == REG_DWORD && rest.size() <= 4) {
                uint32_t bits = 0;
                for (size_t i = 0; i < rest.size(); ++i)
                    bits |= static_cast<uint32_t>(static_cast<unsigned char>(rest[i])) << (8 * i);
                check(value == std::to_string(static_cast<int32_t>(bits)));
            } else if (type != REG_SZ) {
                check(value == kRegReadFailed);
            }
            break;
        }
    }
    return 0;
}
