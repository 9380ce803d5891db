# SPDX-License-Identifier: MIT
# The Windows build: chromaset.exe (the unattended front end on the console), chromaset-reg.exe
# on the real registry, the two components as DLLs, and the tests that run under Wine. The
# windowed front end is not built here.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_SHARED_MODULE_PREFIX "")
find_package(Threads REQUIRED)
include(GNUInstallDirs)

add_subdirectory(src)
add_subdirectory(components)
add_subdirectory(tools/reg)
# The registry tool converts UTF-8 and UTF-16 with ICU's UTF-8 and UTF-16 macros, which are
# header-only: the tool compiles them from ICU's headers and no ICU library is built or linked
# here. Its include folder holds nothing but a link to the host's unicode/ headers, so no
# other host header can take the place of a mingw one.
set(CHROMASET_ICU_HEADERS /usr/include/unicode
    CACHE PATH "The unicode/ folder of ICU's headers, for the header-only UTF macros")
if(NOT EXISTS ${CHROMASET_ICU_HEADERS}/utf8.h OR NOT EXISTS ${CHROMASET_ICU_HEADERS}/utf16.h)
    message(FATAL_ERROR "ICU's headers are not in ${CHROMASET_ICU_HEADERS} (install libicu-dev "
                        "or set CHROMASET_ICU_HEADERS to their unicode/ folder)")
endif()
set(icu_headers ${CMAKE_BINARY_DIR}/icu-headers)
file(MAKE_DIRECTORY ${icu_headers})
file(CREATE_LINK ${CHROMASET_ICU_HEADERS} ${icu_headers}/unicode SYMBOLIC)
target_include_directories(chromaset_reg_tool SYSTEM PRIVATE ${icu_headers})
# The components are named as the program asks for them on Windows: quorvel.dll, qelinfo.dll.
set_target_properties(qelinfo PROPERTIES PREFIX "")
target_link_libraries(chromaset-reg PRIVATE shell32)
if(BUILD_TESTING)
    # GoogleTest from the sources Debian's googletest package ships, built for Windows.
    set(CHROMASET_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(${CHROMASET_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    add_subdirectory(tests/win32)
endif()
