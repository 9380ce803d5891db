// SPDX-License-Identifier: MIT
#include "core/ui/japanese_fond.h"

#include <optional>

#include "core/startup/end_with_failure.h"
#include "core/util/files/disk_util.h"
#include "core/util/text/ascii_case.h"
#include "core/util/text/event_log.h"
#include "core/util/text/numeric_value.h"
#include "core/util/text/source_text.h"
#include "core/util/text/text_lines.h"

namespace chromaset {
namespace {

// The folder picker takes this size whatever the file says.
constexpr double kPickerPointSize = 9.0;

// The controls that get the name and then the size, after the main window.
constexpr FontTarget kMainControls[] = {FontTarget::MainInstruction,   FontTarget::MainWebsiteNote,
                                        FontTarget::MainCertifiedNote, FontTarget::MainNext,
                                        FontTarget::MainReset,         FontTarget::MainSizeLabel};
// The confirmation window itself is not listed: it gets a size but no name, so it is handled apart
// from its controls.
constexpr FontTarget kConfirmationControls[] = {
    FontTarget::ConfirmationMessage, FontTarget::ConfirmationNo, FontTarget::ConfirmationYes};
constexpr FontTarget kWaitWindowAndControls[] = {FontTarget::WaitWindow, FontTarget::WaitLoading,
                                                 FontTarget::WaitCopying, FontTarget::WaitCancel};

}  // namespace

// sourceRoot must already end in a separator, since none is put between it and "Install".
std::string japaneseFontFile(const std::string& sourceRoot) {
    return sourceRoot + "Install" + kPathSeparator + "ICC" + kPathSeparator + "japanese.txt";
}

// The whole text must match once upper-cased: "Japanese" does, "Japanese " with a trailing blank
// does not.
bool isJapaneseLanguage(const std::string& language) {
    return asciiUpper(language) == "JAPANESE";
}

// No failure here stops the work: each is at most shown, and the fonts are still given out with
// whatever was read. Only a run that ended during a message returns early, and then uiFontName
// keeps its old value.
StepEnd applyJapaneseFond(const Services& services, const std::string& sourceRoot,
                          LanguageAndTexts& language) {
    UserInterface& ui = services.ui;
    const std::string path = japaneseFontFile(sourceRoot);
    // A missing file is not the end: the read below fails as well, so a second message follows
    // this one.
    if (fileExists(services.fileSystem, path) == 0) {
        if (const StepEnd end =
                ui.showMessage("ERROR: missing file " + path, std::string(kApplicationTitle));
            !goesOn(end)) {
            return end;
        }
    }

    // The description of the last failure, while one is pending.
    std::optional<std::string> failure;
    // Both stay empty when the file cannot be read. With a one-line file the name is kept and
    // still used, although a failure is reported.
    std::string name;
    std::string sizeText;
    if (std::optional<std::string> bytes = services.fileSystem.readFile(path)) {
        TextLineReader reader(decodeSourceText(*bytes, language.name, services.textDecoder));
        if (!reader.readLine(name) || !reader.readLine(sizeText)) {
            failure = "Input past end of file";
        }
    } else {
        failure = services.fileSystem.kindOf(path) == EntryKind::missing ? "File not found"
                                                                         : "File cannot be read";
    }
    // The detour through float rounds the size to single precision: 10.5 stays exact, while 9.1
    // becomes about 9.1000004.
    const double size = static_cast<float>(numericValue(sizeText));

    // Tried even after a failed read. A refusal replaces the earlier reason, so an empty name from
    // a missing file is reported as "Invalid font name" where the front end refuses it, not as
    // "File not found".
    if (!ui.setFontName(FontTarget::MainWindow, name)) failure = "Invalid font name";
    if (failure) {
        logEvent("font", "\"" + name + "\" from " + path + ": " + *failure);
        if (const StepEnd end = ui.showMessage("Illegal FontName", *failure); !goesOn(end)) {
            return end;
        }
    }
    // From here on a refused name or size only leaves that font as it was.
    ui.setFontSize(FontTarget::MainWindow, size);
    for (FontTarget control : kMainControls) {
        ui.setFontName(control, name);
        ui.setFontSize(control, size);
    }
    ui.setFontSize(FontTarget::Confirmation, size);
    for (FontTarget control : kConfirmationControls) {
        ui.setFontName(control, name);
        ui.setFontSize(control, size);
    }
    for (FontTarget control : kWaitWindowAndControls) {
        ui.setFontName(control, name);
        ui.setFontSize(control, size);
    }
    // Stored even when the main window refused the name.
    language.uiFontName = name;
    // The picker's answer is not used.
    if (FolderPicker* picker = ui.folderPicker()) picker->setFont(name, kPickerPointSize);
    return StepEnd::Continue;
}

}  // namespace chromaset
