// SPDX-License-Identifier: MIT
#include "options.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace chromaset::sample {
namespace {

// Turns the command line into one of the ParseResult alternatives, without printing or exiting.
// parseOptions reads the arguments from left to right into an Options that starts with the
// defaults, and returns at the first help or version request or the first error, so what stands
// earlier wins. wholeNumber checks the numeric values. The test for the two required folders comes
// after the loop, since they may stand anywhere.
template <typename T>
std::optional<T> wholeNumber(std::string_view text, T low, T high) {
    T value{};
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that does not fit, so the test against `end` rejects
    // "20MB"; a number too large for T is reported through `ec`. Leading blanks and a plus sign
    // are rejected as well.
    if (text.empty() || ec != std::errc{} || ptr != end || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// The ranges and defaults are written out by hand here; they have to agree with the checks in
// parseOptions and the initial values in Options.
std::string usageText() {
    return "Usage: chromaset-sample-data --source DIR --target DIR [options]\n"
           "Writes an installation source and a target application folder of sample data.\n"
           "\n"
           "  --source DIR            installation source folder to write\n"
           "  --target DIR            target application folder to write\n"
           "  --size-mb N             total size of the ICC and density folders in MB of\n"
           "                          1,000,000 bytes (default 20, 1 to 100000)\n"
           "  --models N              number of printer models (default: from the size,\n"
           "                          1 to 1000)\n"
           "  --seed N                seed; the same seed writes the same bytes (default 1)\n"
           "  --package-id ID         package identifier (default PHOTO-2026)\n"
           "  --registry-script FILE  also write a shell script that sets the registry up\n"
           "                          for an installer-mode run\n"
           "  --named-lists           the target's configuration names the folders of the\n"
           "                          first two models instead of ALL\n"
           "  --help                  show this text\n"
           "  --version               show the version\n";
}

ParseResult parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            return HelpRequest{};
        }
        if (arg == "--version") {
            return VersionRequest{};
        }
        // The flag takes no value: "--named-lists=yes" does not match here and ends as an unknown
        // option.
        if (arg == "--named-lists") {
            options.namedLists = true;
            continue;
        }
        std::string_view name = arg;
        std::optional<std::string_view> value;
        // Splits at the first equals sign, so a value may contain more of them:
        // "--target=/tmp/a=b" gives "/tmp/a=b". "--source=" has a value, an empty one, and so does
        // not take the next argument.
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        // A name added here also needs its own branch below, because the last branch treats
        // whatever is left as --package-id.
        const bool known = name == "--source" || name == "--target" || name == "--size-mb" ||
                           name == "--models" || name == "--seed" || name == "--package-id" ||
                           name == "--registry-script";
        if (!known) {
            return UsageError{"unknown option '" + std::string(arg) + "'"};
        }
        if (!value) {
            if (i + 1 >= argc) {
                return UsageError{"option " + std::string(name) + " needs a value"};
            }
            // Advancing `i` keeps the value from being read as an option. It is taken as it
            // stands, even if it begins with dashes.
            value = argv[++i];
        }
        const std::string text(*value);
        // The nested choice below selects the member to assign; if an option is repeated, the last
        // value stays.
        if (name == "--source" || name == "--target" || name == "--registry-script") {
            if (text.empty()) {
                return UsageError{"option " + std::string(name) + " needs a non-empty value"};
            }
            (name == "--source"   ? options.sourceDir
             : name == "--target" ? options.targetDir
                                  : options.registryScript) = text;
        } else if (name == "--size-mb") {
            const auto n = wholeNumber<int>(text, 1, 100000);
            if (!n) {
                return UsageError{"--size-mb takes a whole number from 1 to 100000, not '" + text +
                                  "'"};
            }
            options.sizeMb = *n;
        } else if (name == "--models") {
            // Zero is refused, so that a value of 0 in Options keeps meaning that the number is
            // chosen from the size.
            const auto n = wholeNumber<int>(text, 1, 1000);
            if (!n) {
                return UsageError{"--models takes a whole number from 1 to 1000, not '" + text +
                                  "'"};
            }
            options.models = *n;
        } else if (name == "--seed") {
            // The whole 64-bit range is allowed, so the bounds exclude nothing;
            // 18446744073709551616, one too many, already fails in from_chars.
            const auto n = wholeNumber<std::uint64_t>(text, 0, UINT64_MAX);
            if (!n) {
                return UsageError{"--seed takes a whole number, not '" + text + "'"};
            }
            options.seed = *n;
        } else {
            // It names a registry key: not empty and without the level separator.
            if (text.empty() || text.find('\\') != std::string::npos) {
                return UsageError{"--package-id takes a non-empty name without backslashes"};
            }
            options.packageId = text;
        }
    }
    // Empty means not given, as an empty value was refused in the loop.
    if (options.sourceDir.empty() || options.targetDir.empty()) {
        return UsageError{"both --source and --target are needed"};
    }
    return options;
}

}  // namespace chromaset::sample
