// Ending the program. There is one way: throw ProgramEnded. The front end catches it at
// the top, unloads its windows, flushes the registry and exits with the status that the
// result value gives. Nothing after the throw runs, and a test can catch it.
#pragma once

namespace chromaset {

struct ProgramEnded {};

[[noreturn]] inline void endProgram() {
    throw ProgramEnded{};
}

}  // namespace chromaset
