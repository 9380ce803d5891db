// SPDX-License-Identifier: MIT
// libFuzzer target: the registry file reader. Every input either fails with a line-numbered
// message or parses; what parses, written back in either form, must read back to the same
// deletions and values.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "reg_file.h"

namespace {

using chromaset::RegFileOperation;

// Builds a key line from the root's long name and the path. A path of A\B follows the root after
// one backslash, while an empty path leaves the root alone, with no trailing backslash.
std::string keyLine(const RegFileOperation& op, bool remove) {
    std::string line = remove ? "[-" : "[";
    line += chromaset::longRootName(op.root);
    if (!op.path.empty()) line += "\\" + op.path;
    return line + "]\n";
}

// Applied to both sides of the comparison, because writeAndReadBack writes nothing for a CreateKey
// and so cannot expect the same ones back.
std::vector<RegFileOperation> withoutKeyCreation(const std::vector<RegFileOperation>& ops) {
    std::vector<RegFileOperation> kept;
    for (const RegFileOperation& op : ops)
        if (op.kind != RegFileOperation::CreateKey) kept.push_back(op);
    return kept;
}

bool same(const RegFileOperation& a, const RegFileOperation& b) {
    return a.kind == b.kind && a.root == b.root && a.path == b.path && a.name == b.name &&
           a.type == b.type && a.data == b.data;
}

// Writes the operations as a file of `form` and reads it back: the same deletions and values.
void writeAndReadBack(const std::vector<RegFileOperation>& ops, chromaset::RegFileForm form) {
    std::string text =
        std::string(form == chromaset::RegFileForm::Unicode ? chromaset::kUnicodeHeader
                                                            : chromaset::kRegedit4Header) +
        "\n\n";
    // Points into ops at the operation whose key line is in force; null means the next value must
    // write its own.
    const RegFileOperation* current = nullptr;
    for (const RegFileOperation& op : ops) {
        switch (op.kind) {
            case RegFileOperation::CreateKey:
                break;
            case RegFileOperation::DeleteKey:
                text += keyLine(op, true);
                // A value after a deletion needs a fresh key line, even for the same key. For set
                // A\x, delete A, set A\y, the last value would otherwise stand under the [-...]
                // line.
                current = nullptr;
                break;
            case RegFileOperation::SetValue:
            case RegFileOperation::DeleteValue:
                // Neighbouring values share a key line only when root and path match exactly, so a
                // path that differs just in letter case gets its own line.
                if (!current || current->root != op.root || current->path != op.path) {
                    text += keyLine(op, false);
                    current = &op;
                }
                // An empty name is written as a bare @, so its deletion reads @=- and that of v
                // reads "v"=-.
                text +=
                    op.kind == RegFileOperation::DeleteValue
                        ? (op.name.empty() ? std::string("@") : chromaset::quoteRegText(op.name)) +
                              "=-"
                        : chromaset::formatRegValue(op.name, op.type, op.data, form);
                text += "\n";
                break;
        }
    }
    std::vector<RegFileOperation> again;
    std::string error;
    if (!chromaset::parseRegFile(chromaset::encodeRegFile(text, form), again, error)) std::abort();
    const auto expected = withoutKeyCreation(ops);
    const auto got = withoutKeyCreation(again);
    // Checked first, so that got[i] below stays in range.
    if (expected.size() != got.size()) std::abort();
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (!same(expected[i], got[i])) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<RegFileOperation> ops;
    std::string error;
    if (!chromaset::parseRegFile(bytes, ops, error)) {
        // rfind from position 0 matches only at the very start. A refused input must also leave no
        // operations behind.
        if (error.rfind("line ", 0) != 0 || !ops.empty()) std::abort();
        return 0;
    }

    for (const chromaset::RegFileForm form :
         {chromaset::RegFileForm::Utf8Regedit4, chromaset::RegFileForm::Unicode})
        writeAndReadBack(ops, form);
    return 0;
}
