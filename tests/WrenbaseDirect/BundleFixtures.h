#pragma once

#include "Support/TempDir.h"
#include "WrenbaseDirect/Uninstaller.h"

#include <plist/plist.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace TestSupport {

// Writes a property list of string entries, in XML or in the binary format.
inline void writeStringPlist(const std::filesystem::path& path,
                             const std::map<std::string, std::string>& entries, bool binary = false) {
    plist_t root = plist_new_dict();
    for (const auto& [key, value] : entries) {
        plist_dict_set_item(root, key.c_str(), plist_new_string(value.c_str()));
    }
    char* bytes = nullptr;
    uint32_t length = 0;
    if (binary) {
        plist_to_bin(root, &bytes, &length);
    } else {
        plist_to_xml(root, &bytes, &length);
    }
    writeFile(path, std::string(bytes, length));
    std::free(bytes);
    plist_free(root);
}

// An application bundle: Contents/Info.plist with the identifier (and the name, when given) and an
// executable of `payload` bytes.
inline std::filesystem::path writeApp(const std::filesystem::path& bundle, const std::string& bundleID,
                                      std::optional<std::string> name = std::nullopt, bool binary = false,
                                      std::size_t payload = 10'000) {
    std::map<std::string, std::string> entries{{"CFBundleIdentifier", bundleID}};
    if (name) {
        entries["CFBundleName"] = *name;
    }
    writeStringPlist(bundle / "Contents/Info.plist", entries, binary);
    writeFileOfSize(bundle / "Contents/MacOS/app", payload);
    return bundle;
}

// An uninstaller over folders of a test: nothing runs and nothing is registered unless a registry is given.
inline WrenbaseDirect::Uninstaller
uninstaller(const std::filesystem::path& home, std::vector<std::filesystem::path> appRoots,
            std::vector<std::filesystem::path> idRoots = {},
            WrenbaseDirect::AppRegistry registry = WrenbaseDirect::AppRegistry::inert(),
            double orphanMinAge = 2'592'000) {
    return WrenbaseDirect::Uninstaller(home, std::move(appRoots), std::move(idRoots), Wrenbase::FileScanner{},
                                       std::move(registry), orphanMinAge);
}

} // namespace TestSupport
