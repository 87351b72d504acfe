/*
 * Holds the fixed colours of the interface and the arithmetic that derives others from them.
 * Palette entries are local statics made from a hex number or from white at some opacity, and
 * callers get const references to them. Variants come from withOpacity and blendedColor, which
 * return new values and leave the palette as it was. Categories map to a bare hex number, which
 * can go to either hexColor or blendedColor, and to a translated label.
 */
#include "Spacewren/Design/Theme.h"

#include <QCoreApplication>

#include <algorithm>

namespace Spacewren {

namespace {

// White at a low opacity brightens whatever lies beneath it, so one stroke or fill works on
// several backgrounds.
QColor white(double opacity) {
    QColor color(255, 255, 255);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

} // namespace

namespace Theme {

const QColor& window() {
    // Built at the first call, once even with several threads, so other static initialisers may
    // use the palette without depending on their order.
    static const QColor color = hexColor(0x141516);
    return color;
}
const QColor& sidebar() {
    static const QColor color = hexColor(0x0E0F10);
    return color;
}
const QColor& raised() {
    static const QColor color = hexColor(0x17191A);
    return color;
}
const QColor& card() {
    static const QColor color = hexColor(0x1B1D1E);
    return color;
}
const QColor& cardStroke() {
    static const QColor color = white(0.07);
    return color;
}
const QColor& overlayStroke() {
    static const QColor color = white(0.06);
    return color;
}
const QColor& divider() {
    static const QColor color = white(0.06);
    return color;
}
const QColor& text() {
    static const QColor color = white(1);
    return color;
}
const QColor& textSecondary() {
    static const QColor color = hexColor(0xC9CBCD);
    return color;
}
const QColor& textTertiary() {
    static const QColor color = hexColor(0x8B8D8F);
    return color;
}
const QColor& freeCell() {
    static const QColor color = white(0.09);
    return color;
}
const QColor& control() {
    static const QColor color = white(0.08);
    return color;
}
const QColor& controlHover() {
    static const QColor color = white(0.12);
    return color;
}
const QColor& danger() {
    static const QColor color = hexColor(0xE5484D);
    return color;
}
const QColor& success() {
    static const QColor color = hexColor(0x5BDB75);
    return color;
}
const QColor& warning() {
    static const QColor color = hexColor(0xF2B84B);
    return color;
}

} // namespace Theme

QColor hexColor(std::uint32_t hex) {
    // Each byte is shifted down, masked and scaled to 0 … 1: 0xE5484D gives 229, 72 and 77 over
    // 255. Bits above the lowest 24 are ignored.
    return QColor::fromRgbF(static_cast<float>(((hex >> 16) & 0xFF) / 255.0),
                            static_cast<float>(((hex >> 8) & 0xFF) / 255.0),
                            static_cast<float>((hex & 0xFF) / 255.0), 1.0f);
}

// Amount 0 leaves the colour as it is and 1 gives white. For 0x4F8FE8 at 0.18, red goes from
// 79/255 ≈ 0.31 to about 0.43. The amount is not clamped, so it should stay within 0 … 1.
QColor blendedColor(std::uint32_t hex, double amount) {
    auto mix = [amount](std::uint32_t byte) {
        double c = static_cast<double>(byte & 0xFF) / 255.0;
        return static_cast<float>(c + (1.0 - c) * amount);
    };
    return QColor::fromRgbF(mix(hex >> 16), mix(hex >> 8), mix(hex), 1.0f);
}

std::uint32_t categoryHex(Wrenbase::Category category) {
    using Wrenbase::Category;
    switch (category) {
    case Category::apps:
        return 0x4F8FE8;
    case Category::developer:
        return 0x5BDB75;
    case Category::photos:
        return 0xE13CA1;
    case Category::movies:
        return 0x9B6BF2;
    case Category::documents:
        return 0x33D6E0;
    case Category::music:
        return 0xE9C941;
    case Category::systemData:
        return 0xA9AFB9;
    case Category::caches:
        return 0xF0883E;
    case Category::trash:
        return 0xE5484D;
    }
    // Reached only by a value outside the cases above, which gets the grey of systemData. As the
    // switch has no default, compilers can warn when a new category is left out.
    return 0xA9AFB9;
}

QString categoryLabel(Wrenbase::Category category) {
    using Wrenbase::Category;
    // Looks the text up on each call, so a label follows the translators installed at that moment.
    // "Theme" is the context the translation files must use, and the second text tells apart equal
    // source strings.
    auto tr = [](const char* text, const char* comment = nullptr) {
        return QCoreApplication::translate("Theme", text, comment);
    };
    switch (category) {
    case Category::apps:
        return tr("Apps");
    case Category::developer:
        return tr("Developer", "Disk usage category: developer files");
    case Category::photos:
        return tr("Photos");
    case Category::movies:
        return tr("Movies");
    case Category::documents:
        return tr("Documents");
    case Category::music:
        return tr("Music");
    case Category::systemData:
        return tr("System data");
    case Category::caches:
        return tr("Caches");
    case Category::trash:
        return tr("Trash", "Disk usage category: the macOS Trash");
    }
    return {};
}

QColor withOpacity(QColor color, double factor) {
    // Scales the opacity the colour already has: 0.08 with factor 0.5 becomes 0.04. The clamp
    // keeps a factor above 1 from leaving the valid range.
    color.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * factor, 0.0, 1.0)));
    return color;
}

} // namespace Spacewren
