// SPDX-License-Identifier: MIT
// Registry files. Reading takes both forms ("REGEDIT4" and "Windows Registry Editor Version
// 5.00", UTF-8 or UTF-16LE, with or without BOM) into a list of operations; writing gives
// either form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/text/text_decoder.h"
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
// empty. Lines whose first character is ';' or '#' are comments; a ';' comment may also
// follow a value's data and the backslash that continues hex data onto the next line, and
// blank lines and ';' comment lines may stand between such continued lines. Data given as
// hex(2): or hex(7): that does not end in a NUL gets one, unless the line is marked with the
// comment kNoFinalNulMark (which this tool's export writes for such values). Quoted texts
// take the escapes \\, \", \n (line feed) and \r (carriage return). A REGEDIT4 file without
// BOM that is not valid UTF-8 is read in `codePage` (kUtf8CodePage: its bytes as they are);
// its hex(N): data are the bytes to store in either case.
bool parseRegFile(std::string_view bytes, std::vector<RegFileOperation>& operations,
                  std::string& error, int codePage = kUtf8CodePage);

// The two forms a file is written in.
enum class RegFileForm {
    // "Windows Registry Editor Version 5.00": UTF-16LE with a BOM, CRLF line ends, the data
    // of REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ in hex(N): as UTF-16LE. What peers read.
    Unicode,
    // "REGEDIT4" in UTF-8 without BOM, LF line ends, hex(N): data the stored bytes.
    Utf8Regedit4,
};

inline constexpr std::string_view kRegedit4Header = "REGEDIT4";
inline constexpr std::string_view kUnicodeHeader = "Windows Registry Editor Version 5.00";
// The comment after hex(2): or hex(7): data that was stored without a final NUL.
inline constexpr std::string_view kNoFinalNulMark = ";no final NUL";

// A name or text between double quotes, with \ and " escaped.
std::string quoteRegText(std::string_view text);
// One value as its lines, joined by "\n" and without a final line end, in UTF-8 (the form
// decides only how the data of text types is written). A REG_SZ that is exactly a valid
// UTF-8 text without line breaks and one NUL is written as "text", a 4-byte REG_DWORD as
// dword:, anything else as hex bytes (REG_BINARY hex:, others hex(N):), wrapped before
// column 80. In the REGEDIT4 form the text must also be one that `codePage` holds (ASCII
// only with `asciiOnly`), or it goes out as hex(1):, its stored bytes.
std::string formatRegValue(std::string_view name, uint32_t type, std::string_view data,
                           RegFileForm form, int codePage = kUtf8CodePage, bool asciiOnly = false);
// True when a key or value name can be written to a registry file (no line breaks, no NUL).
bool writableRegName(std::string_view name);
// The whole file from its text in UTF-8 with "\n" line ends (header line included).
std::string encodeRegFile(std::string_view text, RegFileForm form);

}  // namespace chromaset
