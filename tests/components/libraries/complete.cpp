// SPDX-License-Identifier: MIT
// A test component with both functions the tests ask for.
extern "C" int component_answer() {
    return 42;
}
extern "C" const char* component_name() {
    return "complete";
}
