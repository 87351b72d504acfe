#pragma once

#include <string>

namespace Spacewren {

// A path as shown to the user: the real home folder reads "~", paths inside it "~/…"; others are unchanged.
std::string abbreviatedPath(const std::string& path);
std::string abbreviatedPath(const std::string& path, const std::string& home);

} // namespace Spacewren
