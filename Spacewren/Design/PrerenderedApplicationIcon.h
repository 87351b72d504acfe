#pragma once

#include <QSize>

#include <cstdint>
#include <span>

namespace Spacewren {

// The application icon drawn at build time at one of the sizes a window's icon is made of: premultiplied
// ARGB32 pixels, row after row.
struct PrerenderedApplicationIcon {
    int side = 0;
    int width = 0;
    int height = 0;
    const std::uint32_t* pixels = nullptr;
};

// The sizes drawn at build time (16, 32, 64 and 128, and 26 and 52 for the sidebar's brand), generated from
// the application's SVG icon.
std::span<const PrerenderedApplicationIcon> prerenderedApplicationIcons();

// The SVG's own size, whose proportions every drawing keeps.
QSize applicationIconSvgSize();

} // namespace Spacewren
