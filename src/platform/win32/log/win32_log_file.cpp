// SPDX-License-Identifier: MIT
// Opening the activity log on Windows: appended to, shared with every other reader and
// writer, so that a log another program holds open costs nothing but its own lines.
#include <share.h>

#include <cstdio>
#include <cstring>

#include "platform/log/log_file.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace chromaset {

std::FILE* openLogFile(const std::string& path, std::string& reason) {
    std::FILE* file = _wfsopen(win32::wide(path).c_str(), L"ab", _SH_DENYNO);
    if (!file) reason = std::strerror(errno);
    return file;
}

}  // namespace chromaset
