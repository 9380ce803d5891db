// SPDX-License-Identifier: MIT
// A test component that lacks component_name.
extern "C" int component_answer() {
    return 7;
}
