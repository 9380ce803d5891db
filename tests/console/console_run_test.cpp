// SPDX-License-Identifier: MIT
// The unattended front end through the real program: an interrupt during the copy cancels
// it, progress on a pipe is one plain line per percent step, and on a terminal one line
// rewritten in place within the terminal's width; the closing line is in the language of the
// start-up texts.
#include <signal.h>
#include <sys/ioctl.h>

#include <fstream>
#include <sstream>

#include "console/display_width.h"
#include "console_fixture.h"

namespace chromaset::test {
namespace {

namespace fs = std::filesystem;

bool validUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = byte < 0x80       ? 1
                                   : byte >> 5 == 6  ? 2
                                   : byte >> 4 == 14 ? 3
                                   : byte >> 3 == 30 ? 4
                                                     : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// The percent of each progress line ("Chromaset: 12% label"), in order.
std::vector<int> progressPercents(const std::string& lines) {
    std::vector<int> percents;
    std::istringstream in(lines);
    const std::string prefix = "Chromaset: ";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) != 0) continue;
        const std::size_t digits = line.find_first_not_of("0123456789", prefix.size());
        if (digits == prefix.size() || digits == std::string::npos ||
            line.compare(digits, 2, "% ") != 0)
            continue;
        percents.push_back(std::stoi(line.substr(prefix.size(), digits - prefix.size())));
    }
    return percents;
}

TEST_F(ConsoleFixture, InterruptDuringTheCopyCancelsTheRun) {
    addIccFolder("Many Profiles", 1500, 1000);
    setHost("2", {"Many Profiles", iccFolders[0]}, {densityFolders[0]});
    bool interrupted = false;
    ConsoleOptions options;
    options.onOutput = [&](pid_t child, const std::string& written) {
        // At the first progress line: the copy is under way.
        if (!interrupted && written.find("% ") != std::string::npos) {
            interrupted = true;
            kill(child, SIGINT);
        }
    };
    const ConsoleRun run = install(target.string(), options);
    ASSERT_TRUE(interrupted) << run.standardError;
    EXPECT_EQ(run.exitStatus, 2) << run.standardError;
    EXPECT_EQ(resultValue(), "2");
    // The folder being copied when the interrupt came is not left half there.
    EXPECT_FALSE(fs::exists(target / "ICCProFile" / "Many Profiles"));
}

TEST_F(ConsoleFixture, ProgressOnAPipeIsOneLinePerPercentStep) {
    const int files = 450;
    addIccFolder("Many Profiles", files, 100);
    setHost("2", {"Many Profiles"}, {});
    const ConsoleRun run = install(target.string());
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(resultValue(), "1");
    EXPECT_EQ(countFiles(target / "ICCProFile" / "Many Profiles"), files);
    EXPECT_EQ(run.standardError.find('\r'), std::string::npos);
    const std::vector<int> percents = progressPercents(run.standardError);
    ASSERT_FALSE(percents.empty()) << run.standardError;
    // Each line a new step: never the same percent twice in a row; within one progress
    // window the steps rise, and there are at most 101 of them.
    int windows = 1;
    for (std::size_t i = 1; i < percents.size(); ++i) {
        EXPECT_NE(percents[i], percents[i - 1]) << "line " << i << "\n" << run.standardError;
        if (percents[i] < percents[i - 1]) ++windows;
    }
    EXPECT_LE(percents.size(), static_cast<std::size_t>(101 * windows));
    EXPECT_LT(percents.size(), static_cast<std::size_t>(files / 2)) << run.standardError;
    // Every line of standard error is a progress line but the one closing line: nothing
    // else is printed.
    EXPECT_EQ(static_cast<std::size_t>(
                  std::count(run.standardError.begin(), run.standardError.end(), '\n')),
              percents.size() + 1)
        << run.standardError;
    EXPECT_TRUE(run.standardError.ends_with("\nChromaset: installation completed\n"))
        << run.standardError;
}

// What a terminal shows: its lines, each the states that '\r' rewrote in place, with the
// clearing to the line's end taken out.
std::vector<std::vector<std::string>> terminalStates(const std::string& output) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> states;
        std::istringstream parts(line);
        for (std::string part; std::getline(parts, part, '\r');) {
            for (std::size_t at; (at = part.find("\033[K")) != std::string::npos;)
                part.erase(at, 3);
            if (!part.empty()) states.push_back(part);
        }
        if (!states.empty()) lines.push_back(states);
    }
    return lines;
}

TEST_F(ConsoleFixture, ProgressOnATerminalIsOneLineRewrittenWithinItsWidth) {
    // A Japanese folder name: wide characters, three bytes each.
    const std::string folder =
        "\xE3\x83\x97\xE3\x83\xAA\xE3\x83\xB3\xE3\x82\xBF\xE3\x83\xBC\xE7\x94\xA8 Many Profiles "
        "\xE5\x86\x99\xE7\x9C\x9F\xE7\x94\xA8\xE7\xB4\x99 With A Long Name";
    addIccFolder(folder, 300, 100);
    setHost("2", {folder}, {});
    for (const int columns : {50, 23}) {
        SCOPED_TRACE(columns);
        fs::remove_all(target / "ICCProFile" / folder);
        ConsoleOptions options;
        options.terminalColumns = columns;
        const ConsoleRun run = install(target.string(), options);
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;
        EXPECT_EQ(resultValue(), "1");
        const auto lines = terminalStates(run.standardError);
        ASSERT_FALSE(lines.empty()) << run.standardError;
        std::size_t rewrites = 0;
        for (const auto& states : lines) {
            for (const std::string& state : states) {
                if (state.find("% ") != std::string::npos) {
                    EXPECT_LT(displayWidth(state), static_cast<std::size_t>(columns))
                        << "[" << state << "]";
                }
                EXPECT_TRUE(validUtf8(state)) << "[" << state << "]";
            }
            rewrites += states.size();
        }
        // One line in all: the progress, rewritten many times, then replaced by the run's
        // closing line.
        EXPECT_EQ(lines.size(), 1u) << run.standardError;
        EXPECT_GT(rewrites, 20u) << run.standardError;
        EXPECT_EQ(lines.back().back(), "Chromaset: installation completed");
    }
}

TEST_F(ConsoleFixture, ProgressFollowsTheTerminalsWidthAsItChanges) {
    addIccFolder("Many Profiles With A Rather Long Folder Name For A Wide Terminal", 3000, 100);
    setHost("2", {"Many Profiles With A Rather Long Folder Name For A Wide Terminal"}, {});
    bool narrowed = false;
    std::size_t statesBefore = 0;
    ConsoleOptions options;
    options.terminalColumns = 100;
    options.onTerminalOutput = [&](int terminal, const std::string& written) {
        if (narrowed || written.find("% ") == std::string::npos) return;
        narrowed = true;
        statesBefore = static_cast<std::size_t>(std::count(written.begin(), written.end(), '\r'));
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 30;
        ioctl(terminal, TIOCSWINSZ, &size);  // the kernel sends the program SIGWINCH
    };
    const ConsoleRun run = install(target.string(), options);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    ASSERT_TRUE(narrowed);
    const auto lines = terminalStates(run.standardError);
    ASSERT_EQ(lines.size(), 1u) << run.standardError;
    const std::vector<std::string>& states = lines[0];
    ASSERT_GT(states.size(), statesBefore + 10) << run.standardError;
    EXPECT_GT(displayWidth(states.front()), 30u) << states.front();
    // Once the change is seen (the lines already on their way are written as they were),
    // every state fits the narrower terminal.
    std::size_t seen = statesBefore;
    while (seen < states.size() && displayWidth(states[seen]) >= 30) ++seen;
    EXPECT_LT(seen + 100, states.size()) << "the change came too late to be seen";
    for (std::size_t i = seen; i + 1 < states.size(); ++i)
        EXPECT_LT(displayWidth(states[i]), 30u) << "[" << states[i] << "]";
    EXPECT_EQ(states.back(), "Chromaset: installation completed");
}

TEST_F(ConsoleFixture, TheRunEndsWithOneClosingLine) {
    addIccFolder("Many Profiles", 1500, 1000);
    const fs::path lastFile = source / "ICCProfile" / "Many Profiles" / "profile2499.icc";
    const struct {
        int columns;
        bool interrupt;
        bool removeLastFile;  // its copy then fails at its turn
        const char* closing;
        const char* language = "English";  // of the start-up texts, which the line follows
    } cases[] = {{0, true, false, "Chromaset: installation cancelled"},
                 {60, true, false, "Chromaset: installation cancelled"},
                 {0, false, false, "Chromaset: installation completed"},
                 {60, false, true, "Chromaset: installation failed"},
                 {0, false, true, "Chromaset: installation failed"},
                 {60, true, false, "Chromaset: インストールはキャンセルされました", "Japanese"},
                 {0, false, false, "Chromaset: インストールが完了しました", "Japanese"},
                 {60, false, true, "Chromaset: インストールに失敗しました", "Japanese"},
                 {0, false, false, "Chromaset: Installation abgeschlossen", "German"},
                 {0, false, true, "Chromaset: échec de l’installation", "French"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + (c.interrupt ? " interrupted " : " ") +
                     c.language);
        fs::remove_all(target / "ICCProFile" / "Many Profiles");
        setHost("2", {"Many Profiles"}, {});
        reg({"add", "HKCU\\Software\\Corvane\\Install", "/v", "SelectedLanguage", "/d", c.language,
             "/f"});
        bool interrupted = false;
        ConsoleOptions options;
        options.terminalColumns = c.columns;
        if (c.removeLastFile) std::ofstream(lastFile) << "last";
        options.onOutput = [&](pid_t child, const std::string& written) {
            if (interrupted || written.find("% ") == std::string::npos) return;
            interrupted = true;
            if (c.interrupt) kill(child, SIGINT);
            if (c.removeLastFile) fs::remove(lastFile);
        };
        const ConsoleRun run = install(target.string(), options);
        EXPECT_EQ(run.exitStatus, c.interrupt || c.removeLastFile ? 2 : 0) << run.standardError;
        if (c.removeLastFile) {
            EXPECT_NE(run.standardError.find("Chromaset: The file " + lastFile.string()),
                      std::string::npos)
                << run.standardError;
        }
        std::string last = run.standardError;
        for (std::size_t at; (at = last.find("\033[K")) != std::string::npos;) last.erase(at, 3);
        while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) last.pop_back();
        last = last.substr(last.find_last_of("\r\n") + 1);
        EXPECT_EQ(last, c.closing) << run.standardError;
        // Once only.
        EXPECT_EQ(run.standardError.find(c.closing), run.standardError.rfind(c.closing));
    }
}

}  // namespace
}  // namespace chromaset::test
