#include "core/ui/startup_texts.h"

#include <optional>

#include "core/util/files/disk_util.h"
#include "core/util/text/contained_name.h"
#include "core/util/text/source_text.h"
#include "core/util/text/text_lines.h"

namespace chromaset {
namespace {

constexpr int kStartupLines = 24;

// Puts line `number` (1-based) where it belongs.
void applyLine(Session& session, int number, const std::string& text) {
    UserInterface& ui = session.ui;
    StartupTexts& t = session.texts;
    switch (number) {
        case 1:
            ui.setMainText(MainText::Caption, text);
            break;
        case 2:
            ui.setMainText(MainText::Label1, text);
            break;
        case 5:
            ui.setMainText(MainText::Next, text);
            break;
        case 6:
            ui.setMainText(MainText::Cancel, text);
            t.pickerText1 = text;
            break;
        case 8:
            t.pickerText2 = text;
            break;
        case 9:
            t.pickerText0 = text;
            break;
        case 11:
            t.missingFolderMessage = text;
            break;
        case 15:
            ui.setMainText(MainText::Reset, text);
            break;
        case 16:
            t.sizeLabelPrefix = text;
            break;
        case 18:
            t.invalidFolderMessage = text;
            break;
        case 19:
            t.rootNodeText = text;
            break;
        case 20:
            ui.setMainText(MainText::Label2, text);
            break;
        case 21:
            ui.setMainText(MainText::Label3, text);
            break;
        case 22:
            t.cancelQuestionText = text;
            break;
        case 23:
            t.yesButtonText = text;
            break;
        case 24:
            t.noButtonText = text;
            break;
        default:
            break;  // lines 3, 4, 7, 10, 12 to 14 and 17 are not used
    }
}

}  // namespace

std::string startupTextPath(const Session& session, const std::string& language) {
    return session.sourceRoot + "Install" + kPathSeparator + "ICC" + kPathSeparator + "ICCData" +
           kPathSeparator + language + " ICC Startup.txt";
}

void LoadStartupText(Session& session, std::string language) {
    // A language that would lead out of the source's folder names no file of its own.
    if (leadsOutside(language) ||
        fileExists(session.fileSystem, startupTextPath(session, language)) == 0) {
        language = "English";
    }
    std::optional<std::string> bytes =
        session.fileSystem.readFile(startupTextPath(session, language));
    TextLineReader reader(bytes ? decodeSourceText(*bytes, language, session.textDecoder)
                                : std::string());
    std::string buffer;
    for (int line = 1; line <= kStartupLines; ++line) {
        reader.readLine(buffer);  // a failed read leaves the buffer as it was
        applyLine(session, line, buffer);
    }
}

}  // namespace chromaset
