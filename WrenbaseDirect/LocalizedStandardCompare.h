#pragma once

#include <string_view>

namespace WrenbaseDirect {

// The Finder's order of names: letter case and accents are told apart only between names that are otherwise
// equal, and runs of ASCII digits compare by their value ("App 2" before "App 10"). Negative, zero or
// positive as `a` sorts before, like or after `b`; zero only for texts that are the same in Unicode
// canonical composition.
int localizedStandardCompare(std::string_view a, std::string_view b);

} // namespace WrenbaseDirect
