// SPDX-License-Identifier: MIT
// The Windows API for the Win32 backends. The program's registry interface names its value
// types and access rights as the registry does (REG_SZ, KEY_QUERY_VALUE, ...), which
// <windows.h> defines as macros of the same values: the interface comes first, so that its
// declarations are made before the macros exist.
#pragma once

// clang-format off
#include "core/util/registry/registry.h"
#include <windows.h>
#include <shellapi.h>
// clang-format on
