// SPDX-License-Identifier: MIT
// The registry contract with the host installer: keys, value names and list layout.
// Key paths use the registry's own separator, the backslash, whatever the platform.
#pragma once

#include <string>
#include <string_view>

namespace chromaset::layout {

inline constexpr std::string_view kInstallKey = "Software\\Corvane\\Install\\";
// The same key without the final backslash, the path the result value is written through.
inline constexpr std::string_view kInstallKeyNoSlash = "Software\\Corvane\\Install";

inline constexpr std::string_view kResultValue = "ICCInstallerRetValue";
inline constexpr std::string_view kLaunchModeValue = "isInstLaunchICC";
inline constexpr std::string_view kSourcePathValue = "iccinstallerPath";
inline constexpr std::string_view kPackageIdValue = "PackageID";
inline constexpr std::string_view kLanguageValue = "SelectedLanguage";
inline constexpr std::string_view kUserPathValue = "UserPath";
inline constexpr std::string_view kDestPathValue = "destPath";
inline constexpr std::string_view kPpdFolderValue = "INSTALL_PPD_FOLDER";

inline constexpr std::string_view kIccListName = "INSTALL_ICC_FOLDERNAME";
inline constexpr std::string_view kTrcListName = "INSTALL_TRC_FOLDERNAME";
inline constexpr std::string_view kXmlListName = "INSTALL_XML_FILENAME";
inline constexpr std::string_view kListCountValue = "NUM";
inline constexpr std::string_view kAllEntry = "ALL";

// The result value: "2" from start-up on, so that a run that is killed, crashes or loses its
// display is never read as a success; "1" only where a run ends successfully.
inline constexpr std::string_view kResultSucceeded = "1";
inline constexpr std::string_view kResultFailed = "2";

inline constexpr std::string_view kMachineVersionKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
inline constexpr std::string_view kProgramFilesValue = "ProgramFilesDir";

inline std::string packageKey(std::string_view packageId) {
    return std::string(kInstallKey) + std::string(packageId);
}
inline std::string packageInstallKey(std::string_view packageId) {
    return packageKey(packageId) + "\\Install";
}
inline std::string listKey(std::string_view packageId, std::string_view listName) {
    return packageInstallKey(packageId) + "\\" + std::string(listName);
}

}  // namespace chromaset::layout
