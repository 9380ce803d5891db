// SPDX-License-Identifier: MIT
#include "xml_description.h"

namespace chromaset::sample {
namespace {

// Works one character at a time, so the ampersand of an entity just written is not escaped again:
// a<b&c becomes a&lt;b&amp;c. Apostrophes pass through, so the result fits only attributes in
// double quotes.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string xmlDescription(const Catalog& catalog, const std::string& fileName) {
    // Cuts at the first dot, so "photo.xml" gives "photo"; without a dot, find returns npos and
    // substr keeps the whole name.
    const std::string category = fileName.substr(0, fileName.find('.'));
    const bool everything = category == "media-catalog";
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    xml += "<mediaDescriptions package=\"" + escaped(catalog.packageId) + "\" category=\"" +
           escaped(category) + "\">\r\n";
    for (const auto& set : catalog.sets) {
        // The match is exact and case-sensitive; a category no set carries yields a root element
        // without entries.
        if (!everything && set.media.category != category) {
            continue;
        }
        // set.model is an index into catalog.models and must be within its range.
        xml += "  <media name=\"" + escaped(set.media.name) + "\" model=\"" +
               escaped(catalog.models[set.model].name) + "\" iccFolder=\"" +
               escaped(set.iccFolder) + "\" densityFolder=\"" + escaped(set.densityFolder) +
               "\" blackInk=\"" + set.spare + "\"/>\r\n";
    }
    xml += "</mediaDescriptions>\r\n";
    return xml;
}

}  // namespace chromaset::sample
