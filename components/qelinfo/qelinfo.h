// SPDX-License-Identifier: MIT
/* The model-information library: the printer models and profile sets a printing
   application supports, read from the .qel files of its OutputDrivers folder. Texts cross
   the interface as UTF-8; each record is six fields of 256 bytes. */
#ifndef CHROMASET_QELINFO_H
#define CHROMASET_QELINFO_H

#include <stdint.h>

#ifdef QELINFO_BUILDING
#define QELINFO_API __attribute__((visibility("default")))
#else
#define QELINFO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The number of records the library can deliver for the two folders; -1 when either folder
   is missing. */
QELINFO_API int32_t GetQelInfoCount(const char* outputDriversPath, const char* programPath);

/* Fills `buffer` (count x 1,536 bytes) with the first `count` records: model name, set name,
   ICC folder, density folder, spare text and PPD file, 256 bytes each; a text ends at its
   first NUL, a text of 256 bytes or more fills its field and has none. Gives the number of
   records written, -1 when the folder is missing. */
QELINFO_API int32_t GetQelInfo(const char* outputDriversPath, char* buffer, int32_t count);

/* Frees what the library keeps between the calls. */
QELINFO_API int32_t CleanUp(void);

#ifdef __cplusplus
}
#endif

#endif
