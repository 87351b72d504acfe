#pragma once

#include <cstdint>
#include <string>

namespace WrenbaseDirect {

// Looks up this module's user-facing text in its own message catalogue (gettext domain "wrenbase_direct"),
// keyed by the English text. The comment is for translators only. Placeholders are filled with
// Wrenbase::formatText.
std::string localized(const char* english, const char* comment);

// The variant of a text that has plural forms by `count`: `one` and `other` are the English forms, the
// catalogue keys them by `one`.
std::string localizedPlural(const char* one, const char* other, std::int64_t count, const char* comment);

} // namespace WrenbaseDirect
