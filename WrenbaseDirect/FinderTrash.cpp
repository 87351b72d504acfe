#include "WrenbaseDirect/FinderTrash.h"

#include "Wrenbase/Localized.h"
#include "Wrenbase/Removal/TrashError.h"
#include "WrenbaseDirect/Localized.h"

#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <sstream>
#include <string>
#include <vector>

namespace WrenbaseDirect {

namespace {

// A decimal integer: digits only, after at most one sign.
std::optional<std::int64_t> parseInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    // Read with its sign, so that the most negative value fits.
    std::string signedText = (negative ? "-" : "") + std::string(text);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
    if (error != std::errc() || end != signedText.data() + signedText.size()) {
        return std::nullopt;
    }
    return value;
}

// A floating-point number in decimal or hexadecimal notation with optional sign and exponent, or the words
// for infinity and not-a-number; the whole text must be the number. Read in the C locale whatever the
// process's locale, so that the decimal point is always ".".
std::optional<double> parseFloating(std::string_view text) {
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (cLocale == locale_t(0) || text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) {
        return std::nullopt;
    }
    std::string terminated(text);
    char* end = nullptr;
    double value = ::strtod_l(terminated.c_str(), &end, cLocale);
    if (end != terminated.c_str() + terminated.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

FinderTrash::Emptied FinderTrash::emptyTrash() {
    const std::string text = runner->run(emptyTrashLanguage, emptyTrashScript);
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(std::move(line));
    }
    Emptied emptied;
    if (auto bytes = lines.empty() ? std::nullopt : parseInteger(lines.front()); bytes && *bytes >= 0) {
        emptied.bytes = bytes;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            if (!lines[i].empty()) {
                emptied.leftAlone.push_back(lines[i]);
            }
        }
    }
    return emptied;
}

std::int64_t FinderTrash::trashSize() {
    auto text = runner->run(trashSizeLanguage, trashSizeScript);
    if (auto size = parseSize(text)) {
        return *size;
    }
    throw Wrenbase::TrashError::scriptFailed(
        Wrenbase::formatText(localized("Finder returned \"%@\" as the Trash size",
                                       "the Finder's answer when asked for the Trash size"),
                             {text}));
}

std::optional<std::int64_t> FinderTrash::parseSize(std::string_view text) {
    if (auto integer = parseInteger(text)) {
        return integer;
    }
    auto floating = parseFloating(text);
    if (!floating) {
        return std::nullopt;
    }
    double rounded = std::round(*floating);
    if (!(rounded > -9.223372036854778e18 && rounded < 9.223372036854776e18)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(rounded);
}

} // namespace WrenbaseDirect
