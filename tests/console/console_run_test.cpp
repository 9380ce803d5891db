// The unattended front end through the real program: an interrupt during the copy cancels
// it, progress on a pipe is one plain line per percent step, and on a terminal one line
// rewritten in place within the terminal's width.
#include <signal.h>

#include <sstream>

#include "console_fixture.h"

namespace chromaset::test {
namespace {

namespace fs = std::filesystem;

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
    // Every line of standard error is a progress line: nothing else is printed.
    EXPECT_EQ(static_cast<std::size_t>(
                  std::count(run.standardError.begin(), run.standardError.end(), '\n')),
              percents.size())
        << run.standardError;
}

TEST_F(ConsoleFixture, ProgressOnATerminalIsOneLineRewrittenWithinItsWidth) {
    addIccFolder("Many Profiles With A Rather Long Folder Name For A Narrow Terminal", 300, 100);
    setHost("2", {"Many Profiles With A Rather Long Folder Name For A Narrow Terminal"}, {});
    const int columns = 50;
    ConsoleOptions options;
    options.terminalColumns = columns;
    const ConsoleRun run = install(target.string(), options);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(resultValue(), "1");
    // The terminal's lines; in each, the states that '\r' rewrote in place.
    int progressLines = 0;
    std::size_t rewrites = 0;
    std::istringstream in(run.standardError);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> states;
        std::istringstream parts(line);
        for (std::string part; std::getline(parts, part, '\r');)
            if (!part.empty()) states.push_back(part);
        bool progress = false;
        for (const std::string& state : states) {
            EXPECT_LT(state.size(), static_cast<std::size_t>(columns)) << "[" << state << "]";
            if (state.find("% ") != std::string::npos) progress = true;
        }
        if (progress) {
            ++progressLines;
            rewrites += states.size();
        }
    }
    // One line per progress window (one list copy and the colour spaces at most), each
    // rewritten many times.
    EXPECT_GE(progressLines, 1);
    EXPECT_LE(progressLines, 3) << run.standardError;
    EXPECT_GT(rewrites, 20u) << run.standardError;
}

}  // namespace
}  // namespace chromaset::test
