#pragma once

#include "Spacewren/Services/AppSection.h"

#include "Wrenbase/Scan/Category.h"

#include <QColor>
#include <QString>

#include <cstdint>

namespace Spacewren {

// The application's single dark palette. Colours are built once and shared.
namespace Theme {

const QColor& window();
const QColor& sidebar();
const QColor& raised();
const QColor& card();
const QColor& cardStroke();
const QColor& overlayStroke();
const QColor& divider();
const QColor& text();
const QColor& textSecondary();
const QColor& textTertiary();
const QColor& freeCell();
const QColor& control();
const QColor& controlHover();
const QColor& danger();
const QColor& success();
const QColor& warning();

// The top paddings of the sidebar and the pages are measured from the window's top edge, under a title bar
// of this height that is hidden but still there (its drag strip and window buttons). Here the window
// manager's title bar lies outside the content, so those paddings leave it out.
inline constexpr int hiddenTitleBarHeight = 28;

} // namespace Theme

// The opaque sRGB colour of 0xRRGGBB.
QColor hexColor(std::uint32_t hex);

// `hex` mixed toward white: each channel c becomes c + (1 − c) × amount.
QColor blendedColor(std::uint32_t hex, double amount);

// The colour of a disk-usage category in the bar, the legend and everything that colours a category.
std::uint32_t categoryHex(Wrenbase::Category category);

// The category's display name in the current locale.
QString categoryLabel(Wrenbase::Category category);

// `color` with its own opacity multiplied by `factor`.
QColor withOpacity(QColor color, double factor);

} // namespace Spacewren
