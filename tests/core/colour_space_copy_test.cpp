// SPDX-License-Identifier: MIT
#include "core/install/colour_space_copy.h"

#include <gtest/gtest.h>

#include "core/util/registry/registry_util.h"
#include "support/core_fixture.h"

namespace chromaset::test {
namespace {

// Runs copyRgbCmykGray and copyXML on source and target trees held in memory and judges them by
// what then lies under target/. SetUp points the run state at those trees, after the base class's
// own SetUp. A test next lays out files and the registry values of the XML list, and only then
// takes copyRun() and makes the copy. Existing target files or folders are put there beforehand,
// to show which ones a copy keeps and which it replaces.
class ColourSpaceCopyTest : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        useMemoryFiles();
        runState->package.id = "PKG";
        runState->source.root = path("src/");
        runState->source.iccDir = path("src/ICCProfile/");
        runState->source.xmlDir = path("src/XML Descriptions/");
        runState->destination.root = path("target/");
    }
    // Writes one value of the list's key just as given, so a test can make NUM and the numbered
    // entries disagree.
    void setXmlRaw(const std::string& name, const std::string& value) {
        writeRegValue("Software\\Corvane\\Install\\PKG\\Install\\INSTALL_XML_FILENAME",
                      *currentUser, name, value);
    }
};

TEST_F(ColourSpaceCopyTest, CopiesMissingColourSpaceFoldersOnly) {
    writeFile("src/ICCProfile/RGB/srgb.icc", "rgb");
    writeFile("src/ICCProfile/RGB/.hidden", "h");
    writeFile("src/ICCProfile/RGB/sub/inner.icc", "i");
    writeFile("src/ICCProfile/Gray/gray.icc", "gray");
    makeFolder("target/ICCProFile/Gray");  // existing, empty: left alone
    copyRgbCmykGray(runState->copyRun());
    EXPECT_EQ(readFile("target/ICCProFile/RGB/srgb.icc"), "rgb");
    // Only the files directly in a colour space's folder arrive: dot files and subfolders stay
    // behind.
    EXPECT_FALSE(exists("target/ICCProFile/RGB/.hidden"));
    EXPECT_FALSE(exists("target/ICCProFile/RGB/sub"));
    // The source has no CMYK folder, so none may appear in the target.
    EXPECT_FALSE(exists("target/ICCProFile/CMYK"));
    EXPECT_TRUE(namesIn("target/ICCProFile/Gray").empty());
    // No staging folder is left behind.
    for (const std::string& name : namesIn("target/ICCProFile")) {
        EXPECT_NE(name.front(), '.') << name;
    }
}

TEST_F(ColourSpaceCopyTest, ReusesADestinationFolderSpelledInAnotherCase) {
    writeFile("src/ICCProfile/CMYK/coated.icc", "cmyk");
    makeFolder("target/ICCProfile");
    copyRgbCmykGray(runState->copyRun());
    EXPECT_EQ(readFile("target/ICCProfile/CMYK/coated.icc"), "cmyk");
    // Holds only while exists() tells the two spellings apart; a second folder beside the first
    // would fail here.
    EXPECT_FALSE(exists("target/ICCProFile"));
}

TEST_F(ColourSpaceCopyTest, XmlListCopiesOnlyMissingNamedFiles) {
    writeFile("src/XML Descriptions/a.xml", "new a");
    writeFile("src/XML Descriptions/b.xml", "new b");
    writeFile("src/XML Descriptions/c.xml", "new c");
    writeFile("target/XML Descriptions/a.xml", "old a");
    // The length 10 keeps the NUL and the tail in the string (5 + 1 + 4); the name must end at the
    // NUL, giving b.xml.
    setList("INSTALL_XML_FILENAME", {"a.xml", std::string("b.xml\0junk", 10)});
    copyXML(runState->copyRun());
    EXPECT_EQ(readFile("target/XML Descriptions/a.xml"), "old a");
    EXPECT_EQ(readFile("target/XML Descriptions/b.xml"), "new b");
    EXPECT_FALSE(exists("target/XML Descriptions/c.xml"));
}

TEST_F(ColourSpaceCopyTest, XmlAllCopiesTheWholeFolderReplacingFiles) {
    writeFile("src/XML Descriptions/a.xml", "new a");
    writeFile("src/XML Descriptions/c.xml", "new c");
    writeFile("target/XML Descriptions/a.xml", "old a");
    // "all" counts in any case and need not come first: it stands second here, after a name the
    // source lacks.
    setList("INSTALL_XML_FILENAME", {"x.xml", "all"});
    copyXML(runState->copyRun());
    // Unlike a list of names, which keeps an existing a.xml, "all" overwrites it.
    EXPECT_EQ(readFile("target/XML Descriptions/a.xml"), "new a");
    EXPECT_EQ(readFile("target/XML Descriptions/c.xml"), "new c");
}

TEST_F(ColourSpaceCopyTest, XmlAllWithoutSourceFolderCreatesNothing) {
    setList("INSTALL_XML_FILENAME", {"ALL"});
    copyXML(runState->copyRun());
    EXPECT_FALSE(exists("target/XML Descriptions"));
}

struct XmlCountCase {
    const char* num;
    bool copiesFirst;
    bool copiesSecond;
    bool createsFolder;
};

class XmlCountTest : public ColourSpaceCopyTest,
                     public ::testing::WithParamInterface<XmlCountCase> {};

TEST_P(XmlCountTest, CountDecidesWhatIsRead) {
    const XmlCountCase& c = GetParam();
    writeFile("src/XML Descriptions/a.xml");
    writeFile("src/XML Descriptions/b.xml");
    writeFile("src/XML Descriptions/c.xml");
    // A null num leaves NUM unwritten, which is the missing-value case.
    if (c.num) setXmlRaw("NUM", c.num);
    setXmlRaw("1", "a.xml");
    setXmlRaw("2", "b.xml");
    setXmlRaw("3", "c.xml");
    copyXML(runState->copyRun());
    EXPECT_EQ(exists("target/XML Descriptions/a.xml"), c.copiesFirst);
    EXPECT_EQ(exists("target/XML Descriptions/b.xml"), c.copiesSecond);
    EXPECT_FALSE(exists("target/XML Descriptions/c.xml"));
    EXPECT_EQ(exists("target/XML Descriptions"), c.createsFolder);
}

// "2.5" reads entries 1 and 2 but not 3; "abc" acts like "0" or a missing NUM, and then not even
// the folder is made.
INSTANTIATE_TEST_SUITE_P(Counts, XmlCountTest,
                         ::testing::Values(XmlCountCase{nullptr, false, false, false},
                                           XmlCountCase{"0", false, false, false},
                                           XmlCountCase{"1", true, false, true},
                                           XmlCountCase{"2.5", true, true, true},
                                           XmlCountCase{"abc", false, false, false}));

TEST_F(ColourSpaceCopyTest, XmlNamesLeadingOutOfTheFolderNameNothing) {
    writeFile("secret.xml", "secret");
    writeFile("src/XML Descriptions/ok.xml", "ok");
    // Seen from src/XML Descriptions/, "../../secret.xml" is the file written above, so it is
    // passed over although it exists. ok.xml comes last to show that a refused name does not end
    // the list.
    setList("INSTALL_XML_FILENAME", {"../../secret.xml", path("secret.xml"), "ok.xml"});
    copyXML(runState->copyRun());
    EXPECT_EQ(readFile("target/XML Descriptions/ok.xml"), "ok");
    EXPECT_FALSE(exists("target/XML Descriptions/secret.xml"));
}

TEST_F(ColourSpaceCopyTest, MissingEntryCreatesTheFolderButCopiesNothing) {
    // NUM promises one entry but value "1" is absent: the count alone decides that the folder is
    // made.
    setXmlRaw("NUM", "1");
    copyXML(runState->copyRun());
    EXPECT_TRUE(exists("target/XML Descriptions"));
    EXPECT_TRUE(namesIn("target/XML Descriptions").empty());
}

}  // namespace
}  // namespace chromaset::test
