// SPDX-License-Identifier: MIT
#include "core/ui/startup_texts.h"

#include <iterator>
#include <optional>
#include <utility>

#include "core/startup/end_with_failure.h"
#include "core/util/files/disk_util.h"
#include "core/util/text/contained_name.h"
#include "core/util/text/event_log.h"
#include "core/util/text/source_text_file.h"
#include "core/util/text/text_lines.h"

namespace chromaset {
namespace {

constexpr int kStartupLines = 24;

constexpr StartupLine kLines[] = {
    {1, MainText::Caption, nullptr},
    {2, MainText::Instruction, nullptr},
    {5, MainText::Next, nullptr},
    {6, MainText::Cancel, &StartupTexts::pickerText1},
    {8, std::nullopt, &StartupTexts::pickerText2},
    {9, std::nullopt, &StartupTexts::pickerText0},
    {11, std::nullopt, &StartupTexts::missingFolderMessage},
    {15, MainText::Reset, nullptr},
    {16, std::nullopt, &StartupTexts::sizeLabelPrefix},
    {18, std::nullopt, &StartupTexts::invalidFolderMessage},
    {19, std::nullopt, &StartupTexts::rootNodeText},
    {20, MainText::WebsiteNote, nullptr},
    {21, MainText::CertifiedNote, nullptr},
    {22, std::nullopt, &StartupTexts::cancelQuestionText},
    {23, std::nullopt, &StartupTexts::yesButtonText},
    {24, std::nullopt, &StartupTexts::noButtonText},
};

}  // namespace

std::span<const StartupLine> startupLines() {
    return kLines;
}

std::string startupTextPath(const std::string& sourceRoot, const std::string& language) {
    return sourceRoot + "Install" + kPathSeparator + "ICC" + kPathSeparator + "ICCData" +
           kPathSeparator + language + " ICC Startup.txt";
}

StepEnd loadStartupTexts(const Services& services, const std::string& sourceRoot,
                         std::string language, StartupTexts& texts) {
    // A language that would lead out of the source's folder names no file of its own.
    if (leadsOutside(language) ||
        fileExists(services.fileSystem, startupTextPath(sourceRoot, language)) == 0) {
        language = "English";
    }
    // Our own texts follow the language of the start-up texts.
    services.ui.setLanguage(language);
    const std::string path = startupTextPath(sourceRoot, language);
    // Outside input: what is read of the file and kept of each line is bounded.
    SourceTextFile file =
        readSourceTextFile(services.fileSystem, path, language, services.textDecoder);
    TextLineReader reader(file.text ? std::move(*file.text) : std::string(), kSourceTextLineBytes);
    std::string buffer;
    const StartupLine* next = std::begin(kLines);
    for (int line = 1; line <= kStartupLines; ++line) {
        reader.readLine(buffer);  // a failed read leaves the buffer as it was
        if (next == std::end(kLines) || next->number != line) continue;
        if (next->mainText) services.ui.setMainText(*next->mainText, buffer);
        if (next->keptText) texts.*(next->keptText) = buffer;
        ++next;
    }
    // Only a bound that cut into the lines used is worth a word: a long tail after them is
    // ignored anyway.
    const bool fileCut = file.cut && reader.atEnd();
    if (fileCut || reader.cutLines()) {
        const std::string message = sourceTextLimitMessage(path, fileCut, reader.cutLines());
        logEvent("warning", message);
        return services.ui.showMessage(message, std::string(kApplicationTitle));
    }
    return StepEnd::Continue;
}

}  // namespace chromaset
