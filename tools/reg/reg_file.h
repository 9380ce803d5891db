// Registry files: reading both forms ("REGEDIT4" and "Windows Registry Editor Version 5.00",
// UTF-8 or UTF-16LE, with or without BOM) into a list of operations, and writing the
// REGEDIT4 form in UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reg_data.h"

namespace chromaset {

struct RegFileOperation {
    enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue };
    Kind kind;
    RegRoot root;
    std::string path;  // below the root, levels separated by backslashes
    std::string name;  // value name; "" is the default value
    uint32_t type = 0;
    std::string data;  // the bytes to store
    int line = 0;      // where in the file it was given
};

// Parses a whole file. On failure `error` is "line N: what is wrong" and `operations` is
// empty.
bool parseRegFile(std::string_view bytes, std::vector<RegFileOperation>& operations,
                  std::string& error);

// The first line of the form written.
inline constexpr std::string_view kRegFileHeader = "REGEDIT4";

// A name or text between double quotes, with \ and " escaped.
std::string quoteRegText(std::string_view text);
// One value as its lines in a REGEDIT4 file (no final line end). A REG_SZ that is exactly a
// text and one NUL is written as "text", a 4-byte REG_DWORD as dword:, anything else as hex
// bytes (REG_BINARY hex:, others hex(N):), wrapped before column 80.
std::string formatRegValue(std::string_view name, uint32_t type, std::string_view data);
// True when a key or value name can be written to a registry file (no line breaks).
bool writableRegName(std::string_view name);

}  // namespace chromaset
