// Case-insensitive resolution of every level of a path, standing in for a file system that
// ignores letter case.
#include <cerrno>
#include <string_view>

#include "core/util/files/disk_util.h"
#include "platform/files/posix_paths.h"

namespace chromaset {

std::string resolveExistingPath(const std::string& path) {
    std::string result;
    size_t position = 0;
    if (!path.empty() && path.front() == '/') {
        result.push_back('/');
        position = 1;
    }
    // Once a level is missing, the levels below it cannot exist and are kept as written.
    bool searching = true;
    while (position < path.size()) {
        const size_t next = path.find('/', position);
        const std::string_view level = std::string_view(path).substr(
            position, next == std::string::npos ? std::string::npos : next - position);
        std::string name(level);
        if (searching && !level.empty() && level != "." && level != "..") {
            if (!posix::entryExists(result + name)) {
                if (auto variant = posix::findCaseVariant(result, name)) {
                    name = *variant;
                } else {
                    searching = false;
                }
            }
        }
        result += name;
        if (next == std::string::npos) break;
        result.push_back('/');
        position = next + 1;
    }
    return result;
}

}  // namespace chromaset
