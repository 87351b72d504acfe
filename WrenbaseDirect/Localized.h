#pragma once

#include <string>

namespace WrenbaseDirect {

// Looks up this module's user-facing text in its own message catalogue (gettext domain "wrenbase_direct"),
// keyed by the English text. The comment is for translators only. Placeholders are filled with
// Wrenbase::formatText.
std::string localized(const char* english, const char* comment);

} // namespace WrenbaseDirect
