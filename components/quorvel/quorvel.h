// SPDX-License-Identifier: MIT
// The configuration library's C interface: it reads the target application's configuration
// file and answers single values and lists by key. Texts are UTF-8; every value buffer is
// QUORVEL_VALUE_BUFFER_SIZE bytes.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QUORVEL_VALUE_BUFFER_SIZE 64

#define QUORVEL_API __attribute__((visibility("default")))

// Reads the configuration file at `path`, replacing what an earlier call read. Returns 1 when
// the file was read, 0 when it is missing or malformed (then every answer is empty until the
// next successful load; the reason, with the file and line, goes to standard error).
QUORVEL_API int16_t loadDllData(const char* path);

// Writes the first occurrence of `key` at the start of `buffer` (64 bytes; NUL-terminated
// when shorter, cut at 64 bytes when longer) and returns the value's full length in bytes
// (at most 32767). Returns 0 and leaves the buffer untouched when the key is not there.
QUORVEL_API int16_t getValue(const char* key, char* buffer);

// The number of occurrences of `key` (at most 32767); 0 when it is not there.
QUORVEL_API int16_t getListCount(const char* key);

// Writes occurrence `index` (from 0, file order) of `key` as getValue writes a value and
// returns its full length. `status`, when not null, receives 0 for an entry written and -1
// for an index past the list, in which case the buffer is untouched and the result 0.
QUORVEL_API int16_t getListItem(const char* key, int32_t index, char* buffer, int32_t* status);

// Forgets what loadDllData read.
QUORVEL_API void releaseDllData(void);

#ifdef __cplusplus
}
#endif
