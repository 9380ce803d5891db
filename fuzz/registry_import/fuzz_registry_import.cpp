// libFuzzer target: the registry file reader. Every input either fails with a line-numbered
// message or parses; what parses, written back as a REGEDIT4 file, must read back to the same
// deletions and values.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "reg_file.h"

namespace {

using chromaset::RegFileOperation;

std::string keyLine(const RegFileOperation& op, bool remove) {
    std::string line = remove ? "[-" : "[";
    line += chromaset::longRootName(op.root);
    if (!op.path.empty()) line += "\\" + op.path;
    return line + "]\n";
}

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<RegFileOperation> ops;
    std::string error;
    if (!chromaset::parseRegFile(bytes, ops, error)) {
        if (error.rfind("line ", 0) != 0 || !ops.empty()) std::abort();
        return 0;
    }

    std::string text = std::string(chromaset::kRegedit4Header) + "\n\n";
    const RegFileOperation* current = nullptr;
    for (const RegFileOperation& op : ops) {
        switch (op.kind) {
            case RegFileOperation::CreateKey:
                break;
            case RegFileOperation::DeleteKey:
                text += keyLine(op, true);
                current = nullptr;
                break;
            case RegFileOperation::SetValue:
            case RegFileOperation::DeleteValue:
                if (!current || current->root != op.root || current->path != op.path) {
                    text += keyLine(op, false);
                    current = &op;
                }
                text +=
                    op.kind == RegFileOperation::DeleteValue
                        ? (op.name.empty() ? std::string("@") : chromaset::quoteRegText(op.name)) +
                              "=-"
                        : chromaset::formatRegValue(op.name, op.type, op.data,
                                                    chromaset::RegFileForm::Utf8Regedit4);
                text += "\n";
                break;
        }
    }
    std::vector<RegFileOperation> again;
    if (!chromaset::parseRegFile(text, again, error)) std::abort();
    const auto expected = withoutKeyCreation(ops);
    const auto got = withoutKeyCreation(again);
    if (expected.size() != got.size()) std::abort();
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (!same(expected[i], got[i])) std::abort();
    return 0;
}
