// SPDX-License-Identifier: MIT
#include "core/install/selection_request.h"

#include <gtest/gtest.h>

#include "platform/files/posix_file_system.h"
#include "selection_fixture.h"

namespace chromaset::test {
namespace {

// Names compared as the program compares them: by the file system's fold.
std::unique_ptr<ModelTree> sampleTree() {
    // Static because the tree keeps the fold function after this call returns. The lambda can use
    // a static object without capturing it, and the object is still there whenever the tree folds
    // a name later.
    static const PosixFileSystem files;
    return makeModelTree({{"A", "x", "", "", ""},
                          {"A", "y", "", "", ""},
                          {"B", "z", "", "", ""},
                          {"Photo Pro", "Matte Paper", "", "", ""}},
                         [](std::string_view name) { return files.foldedName(name); });
}

// The states of the sets Ax, Ay, Bz, the Photo Pro set and the models A, B, root.
std::string states(const ModelTree& model) {
    std::string out;
    // One letter per key in this order, the first of its picture key: "ANNNSNS" is Ax on, the
    // other sets off, model A partly on, B off and the root partly on.
    for (const char* key : {"Ax", "Ay", "Bz", "Photo ProMatte Paper", "A", "B", "root"}) {
        out += pictureKeyOf(stateOf(model, key)).substr(0, 1);
    }
    return out;
}

TEST(SelectionRequestTest, ParsesLinesAndReportsTheUnreadableOnes) {
    const SelectionRequest request =
        parseSelectionRequest("A\tx\r\nPhoto Pro\tMatte Paper\n\n  \nno tab\n\tx\nA\t\nB\t*");
    ASSERT_EQ(request.sets.size(), 3u);
    EXPECT_EQ(request.sets[0].model, "A");
    EXPECT_EQ(request.sets[0].set, "x");
    EXPECT_EQ(request.sets[1].set, "Matte Paper");
    EXPECT_EQ(request.sets[2].set, "*");
    EXPECT_EQ(request.sets[2].line, 8);
    // The tab inside an unreadable line is shown as "?", so the message stays on one line of plain
    // characters.
    EXPECT_EQ(request.problems, (std::vector<std::string>{"line 5 \"no tab\" is not MODEL<TAB>SET",
                                                          "line 6 \"?x\" is not MODEL<TAB>SET",
                                                          "line 7 \"A?\" is not MODEL<TAB>SET"}));
}

// Names without a match are reported in the order of the request and don't stop the rest: with W
// and C unknown, "A\tx" still selects Ax. Naming a set twice leaves it selected, so a request sets
// the state and does not toggle it.
TEST(SelectionRequestTest, SelectsExactlyTheNamedSets) {
    struct Case {
        const char* text;
        const char* states;
        std::vector<std::string> unmatched;
    } cases[] = {
        {"", "NNNNNNN", {}},
        {"A\tx", "ANNNSNS", {}},
        {"A\t*\nB\tz", "AAANAAS", {}},
        {"Photo Pro\tMatte Paper\n", "NNNANNS", {}},
        {"A\tW\nC\t*\nA\tx",
         "ANNNSNS",
         {"no set \"W\" of model \"A\" in the tree", "no model \"C\" in the tree"}},
        {"A\tx\nA\tx", "ANNNSNS", {}},
        // Model and set names alike, without regard to case.
        {"a\tX\nb\t*", "ANANSAS", {}},
        {"PHOTO PRO\tmatte paper", "NNNANNS", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto model = sampleTree();
        toggleSet(*model, "Ay");  // an initial selection the request replaces
        toggleSet(*model, "Bz");
        EXPECT_EQ(applySelectionRequest(*model, parseSelectionRequest(c.text)), c.unmatched);
        // For "a\tX\nb\t*" this reads "ANANSAS": Ax and Bz on, A partly on, B fully on, the root
        // partly on. Ay, toggled on beforehand, is off again.
        EXPECT_EQ(states(*model), c.states);
    }
}

}  // namespace
}  // namespace chromaset::test
