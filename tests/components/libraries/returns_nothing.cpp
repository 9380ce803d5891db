// SPDX-License-Identifier: MIT
// A test component whose functions are there but give nothing.
extern "C" int component_answer() {
    return 0;
}
extern "C" const char* component_name() {
    return nullptr;
}
