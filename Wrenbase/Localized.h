#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace Wrenbase {

// Looks up the core's user-facing text in its own message catalogue (gettext domain "wrenbase"), keyed by the
// English text, in this system's words (`platformWords`). The comment is for translators only.
std::string localized(const char* english, const char* comment);

// One value for a placeholder: "%@" takes text, "%lld" a count.
using TextArgument = std::variant<std::string, std::int64_t>;

// Fills "%@" and "%lld" placeholders in order ("%1$@", "%2$lld" … by position), and "%%" with "%".
// A placeholder without a matching argument stays as written; an argument of the other sort is written as it
// is.
std::string formatText(std::string_view pattern, std::initializer_list<TextArgument> arguments);

} // namespace Wrenbase
