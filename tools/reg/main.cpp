// SPDX-License-Identifier: MIT
// chromaset-reg: the command-line tool for the registry replacement store.
#ifdef _WIN32
#include <io.h>
// Turns a command line into one registry operation and its exit status. Each platform's main()
// gathers the arguments without the program name and passes them to run(), which sets up the two
// hives, bundles them with the output streams and the terminal prompt in a RegTool, and picks the
// operation from the first argument. splitArguments() then sorts the rest into positional words
// and switches by that operation's own lists. run() checks counts and conflicts before it hands
// over to the command's function, so a syntax error found here ends the call before a command
// starts.
#define isatty _isatty
#define STDIN_FILENO 0

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"
#else
#include <sqlite3.h>
#include <unistd.h>
#endif

#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/util/text/ascii_case.h"
#include "reg_commands.h"

namespace chromaset {
namespace {

#ifdef _WIN32
// On Windows the tool works on the system's own registry.
#define KEY_ROOTS \
    "or HKLM or HKEY_LOCAL_MACHINE,\n        the current user's and the machine's registry."
#else
// Must expand to string literals only, CHROMASET_MACHINE_HIVE included, since kUsage joins it to
// its raw strings at compile time.
#define KEY_ROOTS                                                                              \
    "(the file $CHROMASET_HKCU, by default\n"                                                  \
    "        ${XDG_CONFIG_HOME:-$HOME/.config}/chromaset/hkcu.sqlite) or HKLM or\n"            \
    "        HKEY_LOCAL_MACHINE (the file $CHROMASET_HKLM, by default " CHROMASET_MACHINE_HIVE \
    ")."
#endif

// A raw string closes at the first parenthesis followed directly by a double quote, so the help
// text must not hold that pair by accident. The first one closes it on purpose, to let KEY_ROOTS
// in.
constexpr const char* kUsage = R"(Usage:
  chromaset-reg query  KEY [/v NAME | /ve] [/s]
  chromaset-reg add    KEY [/v NAME | /ve] [/t TYPE] [/s SEP] [/d DATA] [/f]
  chromaset-reg delete KEY [/v NAME | /ve | /va] [/f]
  chromaset-reg export KEY FILE [/y] [/regedit4]
  chromaset-reg import FILE
  chromaset-reg --help | --version

KEY     ROOT\path; ROOT is HKCU or HKEY_CURRENT_USER )" KEY_ROOTS R"(
/v NAME the value NAME; /ve the default value; /va (delete) every value of the key.
/s      query: the key and all its subkeys (with /v or /ve: every key holding the value,
        then "End of search: N match(es) found."); add: the one character that separates
        the parts of REG_MULTI_SZ data (by default the two characters \0).
/t TYPE REG_SZ (default), REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD (also REG_DWORD_LITTLE_ENDIAN)
        and REG_DWORD_BIG_ENDIAN (0 to 4294967295, decimal or 0x hex; /d is needed),
        REG_QWORD (0 to 18446744073709551615, or -1; 0 without /d), REG_BINARY (hex digits;
        an odd count gets a leading 0), REG_NONE (/d text is stored as UTF-16LE text with
        its NUL, as the conventional tool stores it; without /d a UTF-16 NUL).
/d DATA the data; REG_MULTI_SZ parts may not be empty ("\0" alone stores two NULs).
        Without /v or /ve, add sets the default value: "add KEY" or "add KEY /f" alone
        creates the key and sets an empty REG_SZ default value.
/f, /y  overwrite or delete without asking. Without them the tool asks (Yes/No) on a
        terminal. When there is no terminal to answer it refuses at once with exit 1
        instead of asking (a deliberate difference from the conventional tool).
/reg:32, /reg:64  the registry view, taken by every operation: there is one view, so both
        name the same keys (only one of them may be given).

export  writes "Windows Registry Editor Version 5.00" in UTF-16LE with a BOM and CRLF line
        ends, as the conventional tool does; /regedit4 writes the older "REGEDIT4" form, in
        the code page of legacy text (1252, or the number in $CHROMASET_CODEPAGE; 65001 is
        UTF-8, the stored bytes as they are, for Linux text tools). Either form is lossless:
        a REG_SZ that is not exactly a text and one NUL, that holds a line break, or that the
        code page cannot hold goes out as hex(1): (its stored bytes), bytes that are not
        UTF-8 travel in the 5.00 form as the UTF-16 units U+DC80..U+DCFF, and hex(2):/hex(7):
        data stored without a final NUL carry the comment ";no final NUL". A key or value
        name the code page cannot hold is refused with a message.
import  reads both forms, UTF-8 or UTF-16LE, with or without BOM; a REGEDIT4 file that is
        not valid UTF-8 is read in the code page of legacy text. Between double quotes \\
        stands for \ and \" for ", and in data \n for a line feed and \r for a carriage
        return (as the conventional tool writes line breaks); other escapes are malformed,
        and so is a line break in a name. The file goes
        into both hives as one change: all of it or nothing (the machine hive commits first;
        only a kill between the two commits can leave the machine hive changed and the
        user's not). ';' and '#' lines are comments; ';' comments may follow data and a
        continuing backslash. hex(2): and hex(7): data without a final NUL get one; hex(N):
        data are the bytes to store in either form. Unlike the conventional tool,
        which passes over a malformed line, a file with a malformed line imports nothing
        and the message names the line. Only regular files of at most 64 MiB are read.
Operation words and switches may be written in any case, switches also as -v.

Query prints a blank line, then the key, its values (four blanks, name, four blanks, type,
four blanks, data) and a blank line when it has values; then the subkeys. Success prints
"chromaset-reg: The operation completed successfully." (query prints its output only);
failures print one line "chromaset-reg: ERROR: reason". Exit status 0 on success, 1 on
failure, a refusal or a "No" answer.
)";

// Gives three answers: true for yes, false for no, and nullopt when standard input is not a
// terminal. RegTool::confirm tells the last two apart: nullopt becomes a refusal with an error,
// false a cancellation.
std::optional<bool> askOnTerminal(const std::string& question) {
    if (!isatty(STDIN_FILENO)) return std::nullopt;
    std::string answer;
    while (true) {
        std::cout << question << " " << std::flush;
        // End of input at the prompt counts as No; without this exit the loop would ask forever.
        if (!std::getline(std::cin, answer)) return false;
        // Case is dropped first, so "YES" and "Y" both pass. Any other text, an empty line
        // included, brings the question again.
        answer = asciiLower(answer);
        if (answer == "y" || answer == "yes") return true;
        if (answer == "n" || answer == "no") return false;
    }
}

// What splitArguments makes of the words after the operation. A switch that takes no argument is
// stored with an empty text, so test for it with count() and not by its value.
struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> switches;  // by lower-case name without / or -
};

// Splits the arguments after the operation word. `withValue` are the switches followed by
// an argument; `allowed` all that the operation takes.
bool splitArguments(const std::vector<std::string>& args, const std::vector<std::string>& allowed,
                    const std::vector<std::string>& withValue, Arguments& parsed,
                    std::string& problem) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool looksLikeSwitch = arg.size() >= 2 && (arg[0] == '/' || arg[0] == '-');
        // Stays empty for a word that is no switch; no list holds an empty name, so such a word
        // ends up positional. "/V" and "-v" both give "v".
        const std::string name = looksLikeSwitch ? asciiLower(arg.substr(1)) : "";
        // Every operation takes the choice of registry view; there is one.
        bool known = name == "reg:32" || name == "reg:64";
        for (const std::string& candidate : allowed) known = known || candidate == name;
        if (!known) {
            static const std::vector<std::string> all = {"v", "ve", "va", "t",       "s",
                                                         "d", "f",  "y",  "regedit4"};
            bool anySwitch = false;
            for (const std::string& candidate : all) anySwitch = anySwitch || candidate == name;
            // A switch of another operation is an error, but a word that merely starts with a
            // slash stays positional: "/tmp/a.reg" gives the name "tmp/a.reg", which is in no
            // list, so it can serve as a file name.
            if (anySwitch) {
                problem = "Invalid syntax. " + arg + " is not allowed here.";
                return false;
            }
            parsed.positional.push_back(arg);
            continue;
        }
        // Compares lower-case names, so "/v A -V B" is refused instead of the second silently
        // replacing the first.
        if (parsed.switches.count(name)) {
            problem = "Invalid syntax. " + arg + " is given twice.";
            return false;
        }
        bool takesValue = false;
        for (const std::string& candidate : withValue) takesValue = takesValue || candidate == name;
        if (takesValue) {
            if (i + 1 >= args.size()) {
                problem = "Invalid syntax. " + arg + " needs an argument.";
                return false;
            }
            // Takes the next word whatever it looks like and moves past it: "/v /f" sets the value
            // name "/f" and does not turn on f.
            parsed.switches[name] = args[++i];
        } else {
            parsed.switches[name] = "";
        }
    }
    // The loop refuses only the same name given twice, so the two views together need a check of
    // their own.
    if (parsed.switches.count("reg:32") && parsed.switches.count("reg:64")) {
        problem = "Invalid syntax. Give only one of /reg:32 and /reg:64.";
        return false;
    }
    return true;
}

// Keeps an absent switch (nullopt) apart from one given with an empty argument, such as /d "".
std::optional<std::string> optionalSwitch(const Arguments& parsed, const std::string& name) {
    const auto found = parsed.switches.find(name);
    if (found == parsed.switches.end()) return std::nullopt;
    return found->second;
}

// Returns the process exit status. `argv` has no program name, so argv[0] is the operation word.
// Each known operation returns from its own branch, and only an unknown word reaches the last
// line.
int run(const std::vector<std::string>& argv) {
#ifdef _WIN32
    Win32RegistryHive currentUser(HKEY_CURRENT_USER, "HKCU");
    Win32RegistryHive localMachine(HKEY_LOCAL_MACHINE, "HKLM");
#else
    SqliteHive currentUser(currentUserHivePath());
    SqliteHive localMachine(localMachineHivePath());
    currentUser.keepLogBetweenProcesses();  // one sync per call, not a copy into the file
    localMachine.keepLogBetweenProcesses();
#endif
    // The prompt goes in as a function, so the commands ask through tool.confirm and do not touch
    // the terminal themselves.
    RegTool tool{currentUser, localMachine, std::cout, std::cerr, askOnTerminal};
    const std::string hint = " Type \"chromaset-reg --help\" for usage.";
    if (argv.empty()) return tool.error("Invalid syntax." + hint);
    const std::string operation = asciiLower(argv[0]);
    if (operation == "--help" || operation == "-h" || operation == "/?" || operation == "help") {
        std::cout << kUsage;
        return 0;
    }
    if (operation == "--version") {
        std::cout << "chromaset-reg " CHROMASET_VERSION "\n";
        return 0;
    }
    const std::vector<std::string> rest(argv.begin() + 1, argv.end());
    Arguments parsed;
    std::string problem;
    // Reads `parsed` by reference, so call it only after splitArguments has filled it. False means
    // that there is no positional word or that parseRootedKey does not accept it; root and path
    // come back through the parameters.
    auto keyArgument = [&](RegRoot& root, std::string& path) {
        if (parsed.positional.empty()) return false;
        return parseRootedKey(parsed.positional[0], root, path);
    };
    RegRoot root = RegRoot::CurrentUser;
    std::string path;

    if (operation == "query" || operation == "add" || operation == "delete") {
        const bool query = operation == "query", add = operation == "add";
        const std::vector<std::string> allowed =
            query ? std::vector<std::string>{"v", "ve", "s"}
            : add ? std::vector<std::string>{"v", "ve", "t", "s", "d", "f"}
                  : std::vector<std::string>{"v", "ve", "va", "f"};
        // /s takes an argument only for add, where it is the separator. For query it is a plain
        // flag, so "query KEY /s" must not look for a word after it.
        const std::vector<std::string> withValue =
            add ? std::vector<std::string>{"v", "t", "s", "d"} : std::vector<std::string>{"v"};
        if (!splitArguments(rest, allowed, withValue, parsed, problem))
            return tool.error(problem + hint);
        // Exactly one key is taken. A mistyped switch such as /x also lands among the positional
        // words and is caught here as a second one.
        if (parsed.positional.size() != 1) return tool.error("Invalid syntax." + hint);
        if (!keyArgument(root, path))
            return tool.error(
                "Invalid key name. The key must start with HKCU, HKEY_CURRENT_USER, "
                "HKLM or HKEY_LOCAL_MACHINE.");
        // Each count is 0 or 1, since the map holds a name once: "/v A /ve" gives 2 and is
        // refused. Past this check at most one of the three chooses the target.
        const int chosen =
            parsed.switches.count("v") + parsed.switches.count("ve") + parsed.switches.count("va");
        if (chosen > 1) return tool.error("Invalid syntax. Give only one of /v, /ve and /va.");
        std::optional<std::string> value = optionalSwitch(parsed, "v");
        // From here nullopt means that no value was named, "" the default value, and other text
        // the value of that name; /v "" therefore means the same as /ve.
        if (parsed.switches.count("ve")) value = "";
        const bool force = parsed.switches.count("f") > 0;
        if (query) return regQuery(tool, root, path, value, parsed.switches.count("s") > 0);
        if (add)
            return regAdd(tool, root, path, value, optionalSwitch(parsed, "t"),
                          optionalSwitch(parsed, "s"), optionalSwitch(parsed, "d"), force);
        // With none of /v, /ve and /va the whole key is the target. /va is tested on its own
        // because it leaves `value` unset and would otherwise read as Key.
        const RegDeleteWhat what = parsed.switches.count("va") ? RegDeleteWhat::AllValues
                                   : value                     ? RegDeleteWhat::Value
                                                               : RegDeleteWhat::Key;
        // For Key and AllValues the name falls back to "", which regDelete does not read in those
        // cases.
        return regDelete(tool, root, path, what, value.value_or(""), force);
    }
    if (operation == "export") {
        // No switch of export takes an argument, so in "export KEY /y FILE" the file stays a
        // positional word.
        if (!splitArguments(rest, {"y", "regedit4"}, {}, parsed, problem))
            return tool.error(problem + hint);
        // The order is fixed: the key comes first, then the file to write.
        if (parsed.positional.size() != 2) return tool.error("Invalid syntax." + hint);
        if (!keyArgument(root, path))
            return tool.error(
                "Invalid key name. The key must start with HKCU, HKEY_CURRENT_USER, "
                "HKLM or HKEY_LOCAL_MACHINE.");
        return regExport(
            tool, root, path, parsed.positional[1], parsed.switches.count("y") > 0,
            parsed.switches.count("regedit4") ? RegFileForm::Utf8Regedit4 : RegFileForm::Unicode);
    }
    if (operation == "import") {
        // Both lists are empty, yet /reg:32 and /reg:64 still pass, because splitArguments accepts
        // them for every operation.
        if (!splitArguments(rest, {}, {}, parsed, problem)) return tool.error(problem + hint);
        if (parsed.positional.size() != 1) return tool.error("Invalid syntax." + hint);
        return regImport(tool, parsed.positional[0]);
    }
    return tool.error("Invalid syntax. Unknown operation " + argv[0] + "." + hint);
}

}  // namespace
}  // namespace chromaset

#ifdef _WIN32
// The arguments in UTF-8, from the wide command line (argv holds them in the ANSI code page,
// which cannot carry every name); output is UTF-8 too.
int main() {
    SetConsoleOutputCP(CP_UTF8);
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    // Starts at 1 to skip the program name. If the split failed, `wide` is null and the list stays
    // empty, which run() reports as invalid syntax.
    for (int i = 1; wide && i < count; ++i) args.push_back(chromaset::win32::narrow(wide[i]));
    // The strings lie in the one block that CommandLineToArgvW allocated, so it is freed only
    // after the last of them has been converted.
    if (wide) LocalFree(wide);
    return chromaset::run(args);
}
#else
// SQLite takes global configuration only before it is initialised, so that call has to stay ahead
// of run(), which sets up the hives.
int main(int argc, char** argv) {
    // A call reads and writes a few pages: SQLite's page cache then takes memory page by page
    // instead of setting up a block for many pages at the first read, which would only cost
    // this short process page faults.
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    // Set before run() creates the hives, so that messages from the store carry the tool's error
    // prefix from the start.
    chromaset::setHiveMessagePrefix("chromaset-reg: ERROR: ");
    const std::vector<std::string> args(argv + 1, argv + argc);
    return chromaset::run(args);
}
#endif
