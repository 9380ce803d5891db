// SPDX-License-Identifier: MIT
// A small generated tree, checked against what the installer reads from it.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "test_support.h"

namespace sample_test {
namespace {

// Generates one small tree for the whole suite and checks it from several sides: code pages, size
// lists, profiles, model files and the registry script. SetUpTestSuite fills dir_ once, and
// source(), target(), script() and iccData() derive their paths from it, so they are valid only
// until TearDownTestSuite. The tests share the tree and leave source and target unchanged; the
// registry test puts its own two files beside them. Expected numbers such as 3 models, 3 MB and
// TEST-PKG come from the options given at setup and must change with them.
class GeneratedTree : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempFolder>();
        const RunResult run = runTool(
            {"--source", source().string(), "--target", target().string(), "--size-mb", "3",
             "--models", "3", "--package-id", "TEST-PKG", "--registry-script", script().string()},
            dir_->folder());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_NE(run.out.find("folders"), std::string::npos) << run.out;
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static fs::path source() { return dir_->folder() / "source"; }
    static fs::path target() { return dir_->folder() / "target"; }
    static fs::path script() { return dir_->folder() / "registry.sh"; }
    static fs::path iccData() { return source() / "Install" / "ICC" / "ICCData"; }

    // name=size lines of a size list.
    static std::map<std::string, std::string> sizeList(const std::string& name) {
        // Sizes stay text, so the later comparison with std::to_string also refuses leading zeros
        // or spaces. A name listed twice keeps its last size.
        std::map<std::string, std::string> entries;
        for (const auto& line : crlfLines(readBytes(iccData() / name))) {
            // Splits at the first '=': "a=12" gives a -> "12". Without one the failure is recorded
            // and the loop goes on; npos then makes both substr calls return the whole line.
            const auto eq = line.find('=');
            EXPECT_NE(eq, std::string::npos) << line;
            entries[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return entries;
    }

    static std::unique_ptr<TempFolder> dir_;
};
std::unique_ptr<TempFolder> GeneratedTree::dir_;

// Counts only files directly in the folder whose names do not start with a dot. With a.icc of 10
// bytes, .hidden of 5 and sub/b.icc of 7, the result is 10, while allFilesSize gives 22.
std::uint64_t plainFilesSize(const fs::path& folder) {
    std::uint64_t total = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
            total += entry.file_size();
        }
    }
    return total;
}

// Follows subfolders and takes hidden files too. A result above plainFilesSize shows that the
// folder holds something its size entry has to leave out.
std::uint64_t allFilesSize(const fs::path& folder) {
    std::uint64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            total += entry.file_size();
        }
    }
    return total;
}

// The executable only has to be non-empty, but japanese.txt must match byte for byte, including
// the final CRLF.
TEST_F(GeneratedTree, MarkerAndJapaneseFontFile) {
    const fs::path icc = source() / "Install" / "ICC";
    EXPECT_GT(fs::file_size(icc / "Hueport.exe"), 0u);
    EXPECT_EQ(readBytes(icc / "japanese.txt"), "Noto Sans CJK JP\r\n9\r\n");
}

TEST_F(GeneratedTree, StartupTextsHave24LinesInTheirCodePages) {
    struct Case {
        const char* language;
        const char* converter;
        std::map<int, std::string> lines;  // line number to its UTF-8 text
    };
    const Case cases[] = {
        {"English",
         "windows-1252",
         {{2, "Select your printer model to install Certified Profiles."},
          {5, "Next"},
          {6, "Cancel"},
          {15, "Reset"},
          {19, "All printer models"},
          {23, "Yes"},
          {24, "No"}}},
        {"German",
         "windows-1252",
         {{2, "Wählen Sie Ihr Druckermodell, um zertifizierte Profile zu installieren."},
          {5, "Weiter"},
          {6, "Abbrechen"},
          {15, "Zurücksetzen"},
          {16, "Gesamtgröße: "},
          {23, "Ja"},
          {24, "Nein"}}},
        {"French",
         "windows-1252",
         {{5, "Suivant"},
          {6, "Annuler"},
          {15, "Réinitialiser"},
          {19, "Tous les modèles d'imprimante"},
          {23, "Oui"},
          {24, "Non"}}},
        {"Japanese",
         "windows-932",
         {{5, "次へ"}, {6, "キャンセル"}, {15, "リセット"}, {23, "はい"}, {24, "いいえ"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const std::string bytes =
            readBytes(iccData() / (std::string(c.language) + " ICC Startup.txt"));
        // The raw bytes can be split before decoding: in code page 932 the second byte of a
        // double-byte character is 0x40 or higher, so it is never CR or LF.
        const auto lines = crlfLines(bytes);
        // Fatal, because the loop below indexes up to lines[23].
        ASSERT_EQ(lines.size(), 24u);
        for (const auto& line : lines) {
            EXPECT_FALSE(line.empty());
        }
        const bool ascii = std::string(c.language) == "English";
        // Only English is plain ASCII; the others carry single-byte or double-byte legacy
        // characters, which are not valid UTF-8.
        EXPECT_EQ(isValidUtf8(bytes), ascii);
        for (const auto& [number, text] : c.lines) {
            EXPECT_EQ(decodeWith(lines[static_cast<std::size_t>(number - 1)], c.converter), text)
                << "line " << number;
        }
        if (!ascii) {
            // No line is split inside a double-byte character: each decodes on its own.
            for (const auto& line : lines) {
                EXPECT_NO_THROW(decodeWith(line, c.converter));
            }
        }
    }
}

// Checks the lists both ways: each listed name must be a folder with the stated size, and the set
// of listed names must equal the folders on disk, so neither an extra line nor a forgotten folder
// passes.
TEST_F(GeneratedTree, SizeListsGiveThePlainFileBytesOfEveryFolder) {
    struct Case {
        const char* list;
        const char* folder;
    };
    bool sawNonPlainEntries = false;
    for (const auto& c : {Case{"iccsize.txt", "ICCProfile"}, Case{"trcsize.txt", "density"}}) {
        SCOPED_TRACE(c.list);
        const auto entries = sizeList(c.list);
        std::set<std::string> folders;
        for (const auto& entry : fs::directory_iterator(source() / c.folder)) {
            const std::string name = entry.path().filename().string();
            // The colour-space folders stand beside the printer folders but must have no size
            // entry, since the listed names are compared with exactly this set.
            if (name != "RGB" && name != "CMYK" && name != "Gray") {
                folders.insert(name);
            }
        }
        std::set<std::string> listed;
        for (const auto& [name, size] : entries) {
            listed.insert(name);
            const fs::path folder = source() / c.folder / name;
            // Fatal, because the directory_iterator in plainFilesSize throws on a missing folder.
            ASSERT_TRUE(fs::is_directory(folder)) << name;
            EXPECT_EQ(size, std::to_string(plainFilesSize(folder))) << name;
            EXPECT_GT(plainFilesSize(folder), 0u) << name;
            // One such folder in either list is enough. Without it, a generator that wrongly
            // counted hidden or nested files would still pass the size check above.
            sawNonPlainEntries |= allFilesSize(folder) > plainFilesSize(folder);
        }
        EXPECT_EQ(listed, folders);
    }
    EXPECT_TRUE(sawNonPlainEntries) << "no folder holds a hidden file or a subfolder";

    // The ICC and density folders together come near the size asked for.
    std::uint64_t total = 0;
    for (const char* list : {"iccsize.txt", "trcsize.txt"}) {
        for (const auto& [name, size] : sizeList(list)) {
            total += std::stoull(size);
        }
    }
    // The size option counts millions of bytes: --size-mb 3 must give between 2.7 and 3.3 million.
    // The RGB, CMYK and Gray folders are not in the lists and so not in this sum.
    EXPECT_NEAR(static_cast<double>(total), 3e6, 0.1 * 3e6);
}

// Walks the .icc files below ICCProfile and picks the checks by the name of the parent folder:
// those in the three colour-space folders must match the table, and those elsewhere are held to
// the rules for printer profiles.
TEST_F(GeneratedTree, EveryProfileOpensWithLittleCms) {
    struct Expected {
        cmsColorSpaceSignature space;
        cmsProfileClassSignature deviceClass;
    };
    const std::map<std::string, Expected> colourSpaces = {
        {"RGB", {cmsSigRgbData, cmsSigDisplayClass}},
        {"CMYK", {cmsSigCmykData, cmsSigOutputClass}},
        {"Gray", {cmsSigGrayData, cmsSigDisplayClass}},
    };
    int printerProfiles = 0;
    std::set<std::string> spacesSeen;
    for (const auto& entry : fs::recursive_directory_iterator(source() / "ICCProfile")) {
        if (entry.path().extension() != ".icc") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        cmsHPROFILE h = cmsOpenProfileFromFile(entry.path().c_str(), "r");
        ASSERT_NE(h, nullptr);
        char description[256] = {};
        // The returned size includes the final NUL, so 1 would mean an empty description.
        EXPECT_GT(cmsGetProfileInfoASCII(h, cmsInfoDescription, "en", "US", description,
                                         sizeof description),
                  1u);
        const std::string folder = entry.path().parent_path().filename().string();
        if (const auto found = colourSpaces.find(folder); found != colourSpaces.end()) {
            spacesSeen.insert(folder);
            EXPECT_EQ(cmsGetColorSpace(h), found->second.space);
            EXPECT_EQ(cmsGetDeviceClass(h), found->second.deviceClass);
        } else {
            ++printerProfiles;
            EXPECT_EQ(cmsGetDeviceClass(h), cmsSigOutputClass);
            EXPECT_EQ(cmsGetPCS(h), cmsSigLabData);
            EXPECT_EQ(entry.path().stem().string(), description);
            EXPECT_TRUE(cmsIsTag(h, cmsSigAToB0Tag) && cmsIsTag(h, cmsSigBToA0Tag) &&
                        cmsIsTag(h, cmsSigBToA2Tag) && cmsIsTag(h, cmsSigCharTargetTag));
            // Usable both ways: white paper prints with no ink and measures light.
            cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
            const bool rgb = cmsGetColorSpace(h) == cmsSigRgbData;
            // Relative colorimetric intent measures against the paper itself, so bare paper should
            // come out near L 100; the limit of 85 below leaves room for the rounding of a small
            // profile.
            cmsHTRANSFORM toLab = cmsCreateTransform(h, rgb ? TYPE_RGB_DBL : TYPE_CMYK_DBL, lab,
                                                     TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
            ASSERT_NE(toLab, nullptr);
            // The fourth number is read only for CMYK; an RGB transform takes three.
            const double paper[4] = {rgb ? 255.0 : 0.0, rgb ? 255.0 : 0.0, rgb ? 255.0 : 0.0, 0};
            cmsCIELab white{};
            cmsDoTransform(toLab, paper, &white, 1);
            EXPECT_GT(white.L, 85.0);
            cmsDeleteTransform(toLab);
            cmsCloseProfile(lab);
        }
        cmsCloseProfile(h);
    }
    // Guards against a walk that found few profiles or none, where the checks in the loop would
    // pass without having run.
    EXPECT_GT(printerProfiles, 10);
    EXPECT_EQ(spacesSeen.size(), 3u);
}

// Follows the names in the model files and in the configuration to the folders and files they
// stand for under source().
TEST_F(GeneratedTree, ModelFilesAndConfigurationNameWhatTheSourceHolds) {
    const auto iccSizes = sizeList("iccsize.txt");
    const auto trcSizes = sizeList("trcsize.txt");
    const fs::path ppdRoot = source() / "Install" / "PPDFolder";
    int models = 0;
    for (const auto& entry : fs::directory_iterator(target() / "OutputDrivers")) {
        SCOPED_TRACE(entry.path().string());
        ASSERT_EQ(entry.path().extension(), ".qel");
        ++models;
        auto lines = splitOn(readBytes(entry.path()), '\n');
        // A file that ends in a line break leaves an empty last piece after the split. It is
        // checked and then dropped, so that lines holds only real lines.
        ASSERT_EQ(lines.back(), "");
        lines.pop_back();
        EXPECT_EQ(lines.front(), "model\t" + entry.path().stem().string());
        // One model line followed by two to five set lines.
        ASSERT_GE(lines.size(), 3u);
        ASSERT_LE(lines.size(), 6u);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const auto fields = splitOn(lines[i], '\t');
            // Fields 2, 3 and 5 name the ICC folder, the density folder and the PPD file; 1 and 4
            // are not checked. Fatal, since fields[5] is read below.
            ASSERT_EQ(fields.size(), 6u) << lines[i];
            EXPECT_EQ(fields[0], "set");
            EXPECT_TRUE(fs::is_directory(source() / "ICCProfile" / fields[2])) << fields[2];
            EXPECT_TRUE(fs::is_directory(source() / "density" / fields[3])) << fields[3];
            // A folder can exist and still have no size entry, as RGB, CMYK and Gray do, so being
            // listed is a condition of its own.
            EXPECT_TRUE(iccSizes.contains(fields[2]) && trcSizes.contains(fields[3]));
            for (const char* language : {"English", "German", "French", "Japanese"}) {
                const auto folders = std::distance(fs::directory_iterator(ppdRoot / language), {});
                // Fatal, because the next line dereferences a new iterator, which needs a first
                // entry. With exactly one folder, that entry does not depend on the order of the
                // listing.
                ASSERT_EQ(folders, 1) << language;
                const fs::path ppdFolder = fs::directory_iterator(ppdRoot / language)->path();
                EXPECT_TRUE(fs::is_regular_file(ppdFolder / fields[5])) << language << fields[5];
            }
        }
    }
    EXPECT_EQ(models, 3);

    const auto config = crlfLines(readBytes(target() / "Program" / "Pigmenta.dll"));
    // A multimap, because INSTALL_XML_FILENAME may stand on several lines and each of its files is
    // checked below.
    std::multimap<std::string, std::string> values;
    for (const auto& line : config) {
        if (!line.empty() && line[0] != '#') {
            const auto eq = line.find('=');
            values.emplace(line.substr(0, eq), line.substr(eq + 1));
        }
    }
    EXPECT_EQ(values.find("INSTALL_PACKAGEID")->second, "TEST-PKG");
    EXPECT_EQ(values.find("INSTALL_ICC_FOLDERNAME")->second, "ALL");
    EXPECT_EQ(values.find("INSTALL_TRC_FOLDERNAME")->second, "ALL");
    const auto [first, last] = values.equal_range("INSTALL_XML_FILENAME");
    // An empty range would skip the loop and pass without checking a single file.
    ASSERT_NE(first, last);
    for (auto it = first; it != last; ++it) {
        EXPECT_TRUE(fs::is_regular_file(source() / "XML Descriptions" / it->second)) << it->second;
    }
}

// Runs the generated script with CHROMASET_REG naming a small shell script, rebuilds from its log
// the values the script asked to have written, and checks them against the source tree.
TEST_F(GeneratedTree, RegistryScriptSetsUpAnInstallerModeRun) {
    // A stand-in for the registry tool that records each call's arguments on one line.
    const fs::path log = dir_->folder() / "reg.log";
    const fs::path fake = dir_->folder() / "fake-reg";
    // "$*" joins the arguments with the first character of IFS, so a call is logged as
    // add|KEY|/v|NAME|/t|REG_SZ|/d|DATA|/f. The temporary stream closes at the end of this
    // statement, which matters because Linux refuses to execute a file still open for writing.
    std::ofstream(fake) << "#!/bin/sh\nIFS='|'; echo \"$*\" >> '" << log.string() << "'\n";
    fs::permissions(fake, fs::perms::owner_all);
    const RunResult run = runScript(script(), "CHROMASET_REG", fake.string(), dir_->folder());
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::map<std::string, std::string> written;  // KEY|NAME -> data
    for (const auto& line : splitOn(readBytes(log), '\n')) {
        const auto args = splitOn(line, '|');
        // Skips the empty piece after the last line break, and calls other than add.
        if (args.size() < 2 || args[0] != "add") {
            continue;
        }
        // Nine pieces is the full form of an add with a named value. A '|' inside an argument
        // would give more and stop the test here.
        ASSERT_EQ(args.size(), 9u) << line;
        EXPECT_EQ(args[2], "/v");
        EXPECT_EQ(args[4], "/t");
        EXPECT_EQ(args[5], "REG_SZ");
        EXPECT_EQ(args[6], "/d");
        EXPECT_EQ(args[8], "/f");
        written[args[1] + "|" + args[3]] = args[7];
    }
    const std::string install = "HKCU\\Software\\Corvane\\Install";
    const std::string package = install + "\\TEST-PKG\\Install";
    // Reading with [] yields an empty string for a value that was not written, so these
    // comparisons fail with a readable message instead of throwing.
    EXPECT_EQ(written[install + "|isInstLaunchICC"], "2");
    EXPECT_EQ(written[install + "|iccinstallerPath"], fs::absolute(source()).string() + "/");
    EXPECT_EQ(written[install + "|PackageID"], "TEST-PKG");
    EXPECT_EQ(written[install + "|SelectedLanguage"], "English");
    EXPECT_TRUE(fs::is_directory(source() / "Install" / "PPDFolder" / "English" /
                                 written[package + "|INSTALL_PPD_FOLDER"]));

    struct ListCase {
        const char* key;
        fs::path folder;
        bool folders;
    };
    for (const auto& c : {ListCase{"INSTALL_ICC_FOLDERNAME", source() / "ICCProfile", true},
                          ListCase{"INSTALL_TRC_FOLDERNAME", source() / "density", true},
                          ListCase{"INSTALL_XML_FILENAME", source() / "XML Descriptions", false}}) {
        SCOPED_TRACE(c.key);
        const std::string key = package + "\\" + c.key;
        // Each list is stored as NUM and values named from 1 up: NUM = 3 goes with "1", "2" and
        // "3".
        const int count = std::stoi(written[key + "|NUM"]);
        EXPECT_GT(count, 0);
        for (int i = 1; i <= count; ++i) {
            const std::string entry = written[key + "|" + std::to_string(i)];
            // The script has to spell the names out, whereas the configuration file says "ALL" for
            // the ICC and density folders.
            EXPECT_NE(entry, "ALL");
            EXPECT_TRUE(c.folders ? fs::is_directory(c.folder / entry)
                                  : fs::is_regular_file(c.folder / entry))
                << entry;
        }
        // The numbering must end at NUM, so with 3 there may be no value "4". Unlike [], contains
        // does not add the key it asks for.
        EXPECT_FALSE(written.contains(key + "|" + std::to_string(count + 1)));
    }
}

}  // namespace
}  // namespace sample_test
