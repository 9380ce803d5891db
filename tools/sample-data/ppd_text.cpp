// SPDX-License-Identifier: MIT
#include "ppd_text.h"

#include "code_page.h"

namespace chromaset::sample {
namespace {

// Builds a PPD as a list of lines, joins them with CR LF and converts the result to the language's
// code page in one last step. labelsOf supplies the translated group labels and the encoding name,
// while the PPD keywords stay the same in each language. optionKey makes the keywords for papers
// out of their display names. The groups for media, page size and resolution are each opened,
// given a default, filled with choices and closed.
struct Labels {
    const char* mediaType;
    const char* pageSize;
    const char* resolution;
    const char* encoding;
};

// A name not listed here gets the English labels and ISOLatin1. The encoding declared here has to
// agree with the code page in Language, which is what the bytes are written in.
Labels labelsOf(const std::string& language) {
    if (language == "German") {
        return {"Medientyp", "Papierformat", "Auflösung", "ISOLatin1"};
    }
    if (language == "French") {
        return {"Type de support", "Format du papier", "Résolution", "ISOLatin1"};
    }
    if (language == "Japanese") {
        return {"用紙の種類", "用紙サイズ", "解像度", "JIS83-RKSJ"};
    }
    return {"Media Type", "Page Size", "Resolution", "ISOLatin1"};
}

// A blank would end the keyword in a PPD line, so "Matte Paper" becomes "MattePaper"; other
// characters are kept.
std::string optionKey(const std::string& text) {
    std::string key;
    for (char c : text) {
        if (c != ' ') {
            key += c;
        }
    }
    return key;
}

}  // namespace

std::string ppdText(const std::string& modelName, DeviceSpace space,
                    const std::vector<std::string>& media, const Language& language) {
    const Labels labels = labelsOf(language.name);
    // The PC file name is cut to eight characters: "Studio 9600" gives "Studio96.PPD", and a
    // shorter key is used whole. The default medium is the first one, so the order of `media`
    // matters.
    std::vector<std::string> lines = {
        "*FormatVersion: \"4.3\"",
        "*FileVersion: \"1.2\"",
        "*LanguageVersion: " + language.name,
        std::string("*LanguageEncoding: ") + labels.encoding,
        "*PCFileName: \"" + optionKey(modelName).substr(0, 8) + ".PPD\"",
        "*Manufacturer: \"Corvane\"",
        "*Product: \"(" + modelName + ")\"",
        "*ModelName: \"" + modelName + "\"",
        "*NickName: \"" + modelName + (space == DeviceSpace::Rgb ? " Photo" : " Proof") + "\"",
        "*ColorDevice: True",
        std::string("*DefaultColorSpace: ") + (space == DeviceSpace::Rgb ? "RGB" : "CMYK"),
        "*LanguageLevel: \"3\"",
        "",
        std::string("*OpenUI *MediaType/") + labels.mediaType + ": PickOne",
        "*DefaultMediaType: " + (media.empty() ? std::string("Plain") : optionKey(media.front())),
    };
    // The key stands before the slash and the display name after it. The name also goes unescaped
    // into a PostScript string, so it must not hold a double quote or an unpaired parenthesis.
    for (const auto& m : media) {
        lines.push_back("*MediaType " + optionKey(m) + "/" + m + ": \"<</MediaType (" + m +
                        ")>>setpagedevice\"");
    }
    lines.push_back("*CloseUI: *MediaType");
    lines.push_back("");
    lines.push_back(std::string("*OpenUI *PageSize/") + labels.pageSize + ": PickOne");
    lines.push_back("*DefaultPageSize: A4");
    // Sizes are in points of 1/72 inch: 210 by 297 mm is about 595 by 842.
    lines.push_back("*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"");
    lines.push_back("*PageSize A3/A3: \"<</PageSize[842 1191]>>setpagedevice\"");
    lines.push_back("*PageSize Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"");
    lines.push_back("*CloseUI: *PageSize");
    lines.push_back("");
    lines.push_back(std::string("*OpenUI *Resolution/") + labels.resolution + ": PickOne");
    lines.push_back("*DefaultResolution: 1440dpi");
    for (const char* dpi : {"720", "1440", "2880"}) {
        lines.push_back(std::string("*Resolution ") + dpi + "dpi/" + dpi +
                        " dpi: \"<</HWResolution[" + dpi + " " + dpi + "]>>setpagedevice\"");
    }
    lines.push_back("*CloseUI: *Resolution");
    lines.push_back("*% End of " + modelName);

    std::string text;
    for (const auto& line : lines) {
        text += line + "\r\n";
    }
    return encodeCodePage(text, language.codePage);
}

}  // namespace chromaset::sample
