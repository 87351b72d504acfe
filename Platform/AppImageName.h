#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Platform {

// Whether a file name is an AppImage's: it ends in ".AppImage" in any letter case.
bool isAppImageName(std::string_view name);

// The program's name in an AppImage's file name: "Editor-2.1.0-x86_64.AppImage" is Editor, the name ending
// where a version or architecture begins.
std::string appImageName(const std::filesystem::path& file);

// A name made into an identifier: every character an identifier cannot hold becomes "-", a run of dots one
// dot.
std::string identifierFromName(std::string_view name);

// The identifier of an AppImage that no desktop entry names: its program's name made into an identifier.
std::string appImageIdentifier(const std::filesystem::path& file);

} // namespace Platform
