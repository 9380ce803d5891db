// The copy of one file into a staging folder. The paths are taken as they are: the caller
// has resolved the folders once, so no level is looked up again per file.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace chromaset {

// Copies the regular file `source` into the new file `destination` (which must not exist;
// never written through a link), in the kernel where the file system allows it (a shared
// extent, else copy_file_range, else reads and writes), keeping the permission bits. No
// flush. `bytes` gets the size copied. A failed copy leaves no destination file.
std::error_code copyNewFile(const std::string& source, const std::string& destination,
                            uint64_t& bytes);

}  // namespace chromaset
