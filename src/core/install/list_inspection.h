// Whether the package's ICC and TRC lists leave the choice of models to the user.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/session.h"

namespace chromaset {

inline constexpr int16_t kNoListHasAll = 0;
inline constexpr int16_t kBothListsHaveAll = 1;
inline constexpr int16_t kListsDisagree = 2;

// True when an entry, upper-cased and untrimmed, is "ALL".
bool isAllEntry(std::string_view entry);

// Reads every entry 1..count of a list key (count: "NUM" rounded half to even) and answers
// whether one of them is "ALL".
bool listHoldsAll(Session& session, std::string_view listKey);

// 1 when both lists hold "ALL", 2 when exactly one does, 0 when neither does.
int16_t ifIccTrcListHavingAll(Session& session);

}  // namespace chromaset
