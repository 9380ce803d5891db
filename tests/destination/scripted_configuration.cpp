// SPDX-License-Identifier: MIT
// A configuration library for tests: it answers what the test scripted and records every
// call, so a test sees the program's calls and its own notes in one sequence.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#define EXPORTED extern "C" __attribute__((visibility("default")))

namespace {

struct Answer {
    std::string bytes;   // written at the start of the buffer
    bool write = true;   // false: the buffer is left untouched
    int16_t result = 0;  // the length or count returned
};

// Keyed by function ("value", "count", "item"), key and entry index.
std::map<std::tuple<std::string, std::string, int32_t>, Answer> answers;
std::string calls;

const Answer* answerFor(const char* function, const char* key, int32_t index) {
    const auto found = answers.find({function, key ? key : "", index});
    return found == answers.end() ? nullptr : &found->second;
}

int16_t give(const Answer* answer, char* buffer) {
    if (!answer) return 0;
    if (answer->write) std::memcpy(buffer, answer->bytes.data(), answer->bytes.size());
    return answer->result;
}

}  // namespace

EXPORTED void scriptReset() {
    answers.clear();
    calls.clear();
}

// `bytes` of `byteCount` bytes (at most 64), or nothing written when byteCount is negative.
EXPORTED void scriptAnswer(const char* function, const char* key, int32_t index, const char* bytes,
                           int32_t byteCount, int16_t result) {
    Answer answer;
    answer.write = byteCount >= 0;
    if (answer.write) answer.bytes.assign(bytes, static_cast<size_t>(byteCount));
    answer.result = result;
    answers[{function, key, index}] = answer;
}

EXPORTED void scriptNote(const char* text) {
    calls += text;
    calls += '\n';
}

EXPORTED const char* scriptCalls() {
    return calls.c_str();
}

EXPORTED int16_t loadDllData(const char* dataFile) {
    calls += std::string("load ") + dataFile + "\n";
    return 1;
}

EXPORTED int16_t getValue(const char* key, char* buffer) {
    calls += std::string("value ") + key + "\n";
    return give(answerFor("value", key, 0), buffer);
}

EXPORTED int16_t getListCount(const char* key) {
    calls += std::string("count ") + key + "\n";
    const Answer* answer = answerFor("count", key, 0);
    return answer ? answer->result : 0;
}

EXPORTED int16_t getListItem(const char* key, int32_t index, char* buffer, int32_t* unused) {
    calls += std::string("item ") + key + " " + std::to_string(index) + "\n";
    if (unused) *unused = 7;
    return give(answerFor("item", key, index), buffer);
}

EXPORTED void releaseDllData() {
    calls += "release\n";
}
