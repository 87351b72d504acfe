#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Spacewren::Gallery {

// One picture of the gallery: `build` makes the view in its state; `setup`, when given, runs once the view is
// laid out on screen (a hover at a position, a later moment of a fixed clock) just before it is grabbed.
struct Entry {
    std::string name; // the PNG's file name without ".png"
    std::function<std::unique_ptr<QWidget>()> build;
    std::function<void(QWidget&)> setup;
};

// Every registered entry, in the order of registration.
std::vector<Entry>& entries();

// Registers an entry from a static object in the file that draws it:
//   const Gallery::Registration idle{"pixel-bar-idle", [] { … }};
struct Registration {
    Registration(std::string name, std::function<std::unique_ptr<QWidget>()> build,
                 std::function<void(QWidget&)> setup = {});
};

// A fixed moment for animated views: seconds since 2001-01-01 UTC.
inline constexpr double fixedTime = 800'000'000.0;

} // namespace Spacewren::Gallery
