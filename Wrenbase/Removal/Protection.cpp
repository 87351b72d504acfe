/*
 * Converts a protection group to its fixed text and back, and to a title for display. The reverse
 * lookup compares against toRaw for each entry of allProtectionGroups, so a new group needs a case
 * in both switches and a place in that array, or its text will not be recognised.
 */
#include "Wrenbase/Removal/Protection.h"

#include "Wrenbase/Localized.h"

namespace Wrenbase {

std::string_view toRaw(Protection::Group group) {
    switch (group) {
    case Protection::Group::system:
        return "system";
    case Protection::Group::personal:
        return "personal";
    case Protection::Group::aiTools:
        return "aiTools";
    case Protection::Group::developer:
        return "developer";
    case Protection::Group::browsers:
        return "browsers";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return {};
}

std::optional<Protection::Group> protectionGroupFromRaw(std::string_view raw) {
    for (auto group : allProtectionGroups) {
        if (toRaw(group) == raw) {
            return group;
        }
    }
    // Matching is exact, so "System" ends here while "system" does not.
    return std::nullopt;
}

std::string title(Protection::Group group) {
    constexpr const char* comment = "Group of protected folders";
    switch (group) {
    case Protection::Group::system:
        return localized("macOS and your accounts", comment);
    case Protection::Group::personal:
        return localized("Personal data", comment);
    case Protection::Group::aiTools:
        return localized("AI tools", comment);
    case Protection::Group::developer:
        return localized("Developer tools", comment);
    case Protection::Group::browsers:
        return localized("Browsers", comment);
    }
    return {};
}

} // namespace Wrenbase
