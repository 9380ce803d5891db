// SPDX-License-Identifier: MIT
// Ending the program. There is one way: throw ProgramEnded (endProgram). Every step that always
// ends the run is declared [[noreturn]] (the failure exit, the Next action, a confirmed cancel,
// the start-up sequence), so the types say which calls come back. runInstaller catches it at
// the top; the program then flushes the registry and exits with the status that the result
// value gives. A front end closes its windows when it sees it come out of a handler. Nothing
// after the throw runs, and a test can catch it.
#pragma once

namespace chromaset {

struct ProgramEnded {};

[[noreturn]] inline void endProgram() {
    throw ProgramEnded{};
}

}  // namespace chromaset
