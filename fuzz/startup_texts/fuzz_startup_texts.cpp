// SPDX-License-Identifier: MIT
// Feeds a language name and a start-up text file to loadStartupTexts. The input's first line
// (up to the first line feed) is the language, the rest the file's bytes. The file is written
// under the language's own name when that name can name a file there, else as the English
// file, which the reader then falls back to. What holds for every input: every text is valid
// UTF-8 without a carriage return, the caption is the decoded file's first line, and the
// last text read is a line of the decoded file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/ui/startup_texts.h"
#include "core/util/text/contained_name.h"
#include "core/util/text/source_text.h"
#include "fuzz_services.h"

namespace {

using chromaset::MainText;

// A name that the reader takes as it is: no level of its own, not hidden, short enough for
// a file name with its suffix.
bool namesItsOwnFile(std::string_view language) {
    return !language.empty() && language.size() <= 200 && language.front() != '.' &&
           language.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           !chromaset::leadsOutside(language);
}

void check(bool holds) {
    if (!holds) std::abort();
}

void checkText(const std::string& text) {
    check(chromaset::isValidUtf8(text));
    check(text.find('\r') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = input.find('\n');
    if (lineEnd == std::string_view::npos || lineEnd > 300) return 0;
    const std::string language(input.substr(0, lineEnd));
    const std::string_view bytes = input.substr(lineEnd + 1);

    static const std::string root = [] {
        const std::string folder = chromaset::fuzz::scratchFolder() + "source/";
        for (const char* level : {"", "Install/", "Install/ICC/", "Install/ICC/ICCData/"}) {
            mkdir((folder + level).c_str(), 0700);
        }
        return folder;
    }();

    chromaset::fuzz::FuzzServices fuzz;
    const std::string readLanguage = namesItsOwnFile(language) ? language : "English";
    const std::string file = chromaset::startupTextPath(root, readLanguage);
    chromaset::fuzz::writeScratchFile(file, bytes);

    // The texts are what is checked; a message the load showed does not end anything here.
    chromaset::StartupTexts t;
    static_cast<void>(chromaset::loadStartupTexts(fuzz.services, root, language, t));
    unlink(file.c_str());

    for (const std::string& text : fuzz.ui.mainTexts) checkText(text);
    for (const std::string* text :
         {&t.pickerText0, &t.pickerText1, &t.pickerText2, &t.missingFolderMessage,
          &t.invalidFolderMessage, &t.sizeLabelPrefix, &t.rootNodeText, &t.cancelQuestionText,
          &t.yesButtonText, &t.noButtonText}) {
        checkText(*text);
    }

    // Line 1 is the caption: the decoded text up to its first carriage return.
    const std::string decoded = chromaset::decodeSourceText(bytes, readLanguage, fuzz.textDecoder);
    const std::string& caption = fuzz.ui.mainTexts[static_cast<int>(MainText::Caption)];
    check(decoded.compare(0, caption.size(), caption) == 0);
    check(caption.size() == decoded.size() || decoded[caption.size()] == '\r');
    // Line 24 (or the last line of a shorter file) is a line of the file.
    check(decoded.find(t.noButtonText) != std::string::npos);
    return 0;
}
