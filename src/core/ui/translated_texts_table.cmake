# SPDX-License-Identifier: MIT
# Writes a C++ table of our own texts' translations from Qt translation sources (.ts), without
# Qt, so that a build without Qt (the unattended program, the package without windows) has
# the same translations the windows load from the .qm files built from the same sources.
#
#   cmake -DTS_FILES=a_ja.ts,b_de.ts -DOUTPUT=table.cpp -DNAMESPACE=chromaset
#         -DFUNCTION=builtInTranslations -P translated_texts_table.cmake
#
# Each file's language code is the end of its name ("chromaset_ja.ts": "ja"). A message is
# taken as lrelease (without -nounfinished, as the build runs it) takes it: an unfinished
# translation counts, a vanished or obsolete one or an empty one is left out, so that the text
# stays in English. The generated function returns
# the table as std::span<const chromaset::TextLanguage> (core/ui/translated_texts.h).

cmake_minimum_required(VERSION 3.25)

foreach(required TS_FILES OUTPUT NAMESPACE FUNCTION)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "translated_texts_table.cmake: ${required} is not set")
    endif()
endforeach()

# The text of an XML element's content: the five named entities and decimal or hexadecimal
# character references below 128. Any other reference stops the build with the file's name.
function(xml_text out raw file)
    set(text "${raw}")
    while(text MATCHES "&#(x[0-9A-Fa-f]+|[0-9]+);")
        set(reference "${CMAKE_MATCH_0}")
        set(number "${CMAKE_MATCH_1}")
        if(number MATCHES "^x(.*)$")
            math(EXPR number "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT DECIMAL)
        endif()
        if(number GREATER_EQUAL 128 OR number EQUAL 0)
            message(FATAL_ERROR "${file}: the character reference ${reference} is not supported")
        endif()
        string(ASCII ${number} character)
        string(REPLACE "${reference}" "${character}" text "${text}")
    endwhile()
    string(REPLACE "&lt;" "<" text "${text}")
    string(REPLACE "&gt;" ">" text "${text}")
    string(REPLACE "&quot;" "\"" text "${text}")
    string(REPLACE "&apos;" "'" text "${text}")
    string(REPLACE "&amp;" "" others "${text}")
    if(others MATCHES "&[A-Za-z]+;")
        message(FATAL_ERROR "${file}: the entity ${CMAKE_MATCH_0} is not supported")
    endif()
    string(REPLACE "&amp;" "&" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A C++ string literal of `text`'s bytes, each as a hexadecimal escape, so that no byte of a
# translation (quotes, backslashes, line ends, UTF-8) needs the compiler's source character set.
function(cxx_literal out text)
    string(HEX "${text}" hex)
    string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
    set(${out} "\"${escaped}\"" PARENT_SCOPE)
endfunction()

string(REPLACE "," ";" ts_files "${TS_FILES}")
set(names "")
set(arrays "")
set(languages "")
foreach(file IN LISTS ts_files)
    get_filename_component(name "${file}" NAME)
    string(APPEND names " ${name}")
    if(NOT name MATCHES "_([A-Za-z]+)\\.ts$")
        message(FATAL_ERROR "${file}: the name does not end in _LANGUAGE.ts")
    endif()
    set(code "${CMAKE_MATCH_1}")
    file(READ "${file}" content)
    set(entries "")
    set(count 0)
    # One <message> element at a time (CMake's expressions have no lazy repetition).
    while(TRUE)
        string(FIND "${content}" "<message" start)
        if(start EQUAL -1)
            break()
        endif()
        string(SUBSTRING "${content}" ${start} -1 content)
        string(FIND "${content}" "</message>" end)
        if(end EQUAL -1)
            message(FATAL_ERROR "${file}: a <message> has no </message>")
        endif()
        string(SUBSTRING "${content}" 0 ${end} element)
        math(EXPR after "${end} + 10")
        string(SUBSTRING "${content}" ${after} -1 content)
        if(NOT element MATCHES "<source>([^<]*)</source>")
            continue()
        endif()
        xml_text(source "${CMAKE_MATCH_1}" "${file}")
        if(NOT element MATCHES "<translation([^>]*)>([^<]*)</translation>")
            continue()
        endif()
        set(attributes "${CMAKE_MATCH_1}")
        set(raw_translation "${CMAKE_MATCH_2}")
        if(attributes MATCHES "type=\"(vanished|obsolete)\"" OR raw_translation STREQUAL "")
            continue()
        endif()
        xml_text(translation "${raw_translation}" "${file}")
        cxx_literal(source_literal "${source}")
        cxx_literal(translation_literal "${translation}")
        # The English text as a comment where it is plain enough to read there.
        if(source MATCHES "^[ -~]*$" AND NOT source MATCHES "\\\\")
            string(APPEND entries "    // ${source}\n")
        endif()
        string(APPEND entries "    {${source_literal},\n     ${translation_literal}},\n")
        math(EXPR count "${count} + 1")
    endwhile()
    if(count EQUAL 0)
        string(APPEND languages "    {\"${code}\", {}},\n")
    else()
        string(APPEND arrays "constexpr TranslatedText kTexts_${code}[] = {\n${entries}};\n\n")
        string(APPEND languages "    {\"${code}\", kTexts_${code}},\n")
    endif()
endforeach()

set(generated "// Generated by translated_texts_table.cmake from${names}: not to be edited.
#include <span>

#include \"core/ui/translated_texts.h\"

namespace ${NAMESPACE} {
namespace {

using chromaset::TextLanguage;
using chromaset::TranslatedText;

${arrays}constexpr TextLanguage kLanguages[] = {
${languages}};

}  // namespace

std::span<const TextLanguage> ${FUNCTION}();

std::span<const TextLanguage> ${FUNCTION}() {
    return kLanguages;
}

}  // namespace ${NAMESPACE}
")

get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
file(WRITE "${OUTPUT}" "${generated}")
