#include "Platform/PropertyList.h"

#include "Platform/ClockDate.h"
#include "Platform/FileRead.h"

#include <plist/plist.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace Platform {

namespace {

// Seconds between 1970-01-01 and 2001-01-01, the epoch of property-list dates.
constexpr std::int64_t referenceDateOffset = 978307200;

// Containers nest no deeper than this in either format; a deeper list is unreadable. Real property lists
// stay within a handful of levels, and this keeps the reader's recursion well inside its stack.
constexpr int depthLimit = 128;

// The date of a date node of the library's tree in full: its own getter gives 32-bit seconds from 2001,
// which wraps for anything before 1932 or after 2069, while its binary form keeps the whole value.
std::optional<ClockDate> treeDate(plist_t node);

// Calls `body` with each key and value of a dictionary node, in the library's order.
template <typename Body> void forEachInDictionary(plist_t node, Body body) {
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(node, &it);
    for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, it, &key, &item);
        if (key == nullptr) {
            break;
        }
        body(key, item);
        free(key);
    }
    free(it);
}

PropertyList convert(plist_t node, int depth) {
    PropertyList out;
    if (node == nullptr || depth > depthLimit) {
        return out;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        out.value = b != 0;
        break;
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        out.value = static_cast<std::int64_t>(v);
        break;
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        out.value = v;
        break;
    }
    case PLIST_STRING: {
        char* s = nullptr;
        plist_get_string_val(node, &s);
        out.value = std::string(s != nullptr ? s : "");
        free(s);
        break;
    }
    case PLIST_DATE: {
        int32_t sec = 0;
        int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        out.value = clockDate(referenceDateOffset + sec, std::int64_t{usec} * 1000);
        if (std::optional<ClockDate> date = treeDate(node)) {
            out.value = *date;
        }
        break;
    }
    case PLIST_DATA: {
        char* data = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &data, &length);
        out.value =
            PropertyList::Data{std::string(data != nullptr ? data : "", static_cast<std::size_t>(length))};
        free(data);
        break;
    }
    case PLIST_ARRAY: {
        PropertyList::Array array;
        uint32_t count = plist_array_get_size(node);
        array.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            array.push_back(convert(plist_array_get_item(node, i), depth + 1));
        }
        out.value = std::move(array);
        break;
    }
    case PLIST_DICT: {
        PropertyList::Dictionary dict;
        forEachInDictionary(
            node, [&](const char* key, plist_t item) { dict.emplace(key, convert(item, depth + 1)); });
        out.value = std::move(dict);
        break;
    }
    default:
        break;
    }
    return out;
}

// ---- binary property lists ("bplist00"), read by our own bounded reader

// Reads a binary property list without trusting any of its numbers: every offset, count and reference is
// checked against the file, containers nest at most `depthLimit` deep (so a reference cycle ends there), and
// the expanded values may not outgrow the file by more than a fixed factor nor a fixed ceiling (shared
// references could otherwise make a few hundred bytes stand for gigabytes). Strings holding a NUL character
// are refused: they end early for every C call that gets them, so a path or identifier would not be what it
// seems.
class BinaryReader {
  public:
    explicit BinaryReader(std::string_view bytes)
        : bytes_(bytes), nodes_(std::min<std::uint64_t>(bytes.size() * 2 + 4096, nodeCeiling)),
          textBytes_(expansionLimit(bytes.size())) {}

    static constexpr std::uint64_t nodeCeiling = 4 * 1024 * 1024;

    // The bytes of text and data a file may expand to, each reference counted: a few times the file, never
    // more than a fixed ceiling, so a file repeating one shared string costs little.
    static std::uint64_t expansionLimit(std::size_t fileSize) {
        constexpr std::uint64_t factor = 8;
        constexpr std::uint64_t floor = 64 * 1024;
        constexpr std::uint64_t ceiling = 64 * 1024 * 1024;
        return std::min<std::uint64_t>(static_cast<std::uint64_t>(fileSize) * factor + floor, ceiling);
    }

    std::optional<PropertyList> read() {
        constexpr std::size_t headerSize = 8;
        constexpr std::size_t trailerSize = 32;
        if (bytes_.size() < headerSize + trailerSize + 1 || bytes_.substr(0, 8) != "bplist00") {
            return std::nullopt;
        }
        std::size_t trailer = bytes_.size() - trailerSize;
        offsetSize_ = static_cast<unsigned char>(bytes_[trailer + 6]);
        referenceSize_ = static_cast<unsigned char>(bytes_[trailer + 7]);
        std::uint64_t count = unsignedAt(trailer + 8, 8);
        std::uint64_t top = unsignedAt(trailer + 16, 8);
        std::uint64_t table = unsignedAt(trailer + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || referenceSize_ < 1 || referenceSize_ > 8 || count == 0 ||
            top >= count || table < headerSize || table > trailer ||
            count > (trailer - table) / offsetSize_) {
            return std::nullopt;
        }
        objectCount_ = count;
        tableOffset_ = static_cast<std::size_t>(table);
        PropertyList out;
        if (!object(top, 0, out)) {
            return std::nullopt;
        }
        return out;
    }

  private:
    // Seconds between 1970-01-01 and 2001-01-01, the epoch of property-list dates.
    static constexpr std::int64_t referenceDate = 978307200;

    std::uint64_t unsignedAt(std::size_t at, std::size_t width) const {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            value = (value << 8) | static_cast<unsigned char>(bytes_[at + i]);
        }
        return value;
    }

    // Bytes of the object area (before the offset table) from `at`; false when fewer than `width` remain.
    bool has(std::size_t at, std::uint64_t width) const {
        return at <= tableOffset_ && width <= tableOffset_ - at;
    }

    // Each value read, and each byte of text or data, is taken from a budget set by the file's size: a file
    // refers to each value it holds at least once, with at least one byte, unless it shares it.
    static bool spend(std::uint64_t& budget, std::uint64_t amount) {
        if (amount > budget) {
            return false;
        }
        budget -= amount;
        return true;
    }

    // The length of a variable-size object: the marker's low nibble, or an integer object after it.
    bool length(unsigned info, std::size_t& at, std::uint64_t& out) const {
        if (info != 0xF) {
            out = info;
            return true;
        }
        if (!has(at, 1)) {
            return false;
        }
        auto marker = static_cast<unsigned char>(bytes_[at]);
        if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3) {
            return false;
        }
        std::size_t width = std::size_t{1} << (marker & 0x0F);
        if (!has(at + 1, width)) {
            return false;
        }
        out = unsignedAt(at + 1, width);
        at += 1 + width;
        return true;
    }

    bool reference(std::size_t at, std::uint64_t& out) const {
        out = unsignedAt(at, referenceSize_);
        return out < objectCount_;
    }

    bool object(std::uint64_t index, int depth, PropertyList& out) {
        if (depth > depthLimit || !spend(nodes_, 1)) {
            return false;
        }
        std::uint64_t offset =
            unsignedAt(tableOffset_ + static_cast<std::size_t>(index) * offsetSize_, offsetSize_);
        if (offset < 8 || !has(static_cast<std::size_t>(offset), 1)) {
            return false;
        }
        auto at = static_cast<std::size_t>(offset);
        auto marker = static_cast<unsigned char>(bytes_[at++]);
        unsigned info = marker & 0x0F;
        switch (marker >> 4) {
        case 0x0:
            if (info == 0x8 || info == 0x9) {
                out.value = info == 0x9;
            }
            return info == 0x0 || info == 0x8 || info == 0x9 || info == 0xF;
        case 0x1: {
            // 1, 2 and 4 bytes are unsigned, 8 bytes signed; 16 bytes hold a value beyond 64 bits, of which
            // the low 64 count, as other readers do.
            if (info > 4) {
                return false;
            }
            std::size_t width = std::size_t{1} << info;
            if (!has(at, width)) {
                return false;
            }
            out.value = static_cast<std::int64_t>(
                unsignedAt(at + width - std::min<std::size_t>(width, 8), std::min<std::size_t>(width, 8)));
            return true;
        }
        case 0x2: {
            if (info != 2 && info != 3) {
                return false;
            }
            std::size_t width = std::size_t{1} << info;
            if (!has(at, width)) {
                return false;
            }
            if (width == 4) {
                auto bits = static_cast<std::uint32_t>(unsignedAt(at, 4));
                float value = 0;
                std::memcpy(&value, &bits, 4);
                out.value = static_cast<double>(value);
            } else {
                std::uint64_t bits = unsignedAt(at, 8);
                double value = 0;
                std::memcpy(&value, &bits, 8);
                out.value = value;
            }
            return true;
        }
        case 0x3: {
            if (info != 3 || !has(at, 8)) {
                return false;
            }
            std::uint64_t bits = unsignedAt(at, 8);
            double seconds = 0;
            std::memcpy(&seconds, &bits, 8);
            auto date = clockDateFromSeconds(seconds, referenceDate);
            if (!date) {
                return false;
            }
            out.value = *date;
            return true;
        }
        case 0x4:
        case 0x5:
        case 0x6: {
            std::uint64_t count = 0;
            if (!length(info, at, count)) {
                return false;
            }
            bool wide = (marker >> 4) == 0x6;
            if ((wide && count > tableOffset_ / 2) || !has(at, wide ? count * 2 : count) ||
                !spend(textBytes_, count)) {
                return false;
            }
            if ((marker >> 4) == 0x4) {
                out.value =
                    PropertyList::Data{std::string(bytes_.substr(at, static_cast<std::size_t>(count)))};
                return true;
            }
            std::string text = wide ? utf8FromUTF16(at, static_cast<std::size_t>(count))
                                    : std::string(bytes_.substr(at, static_cast<std::size_t>(count)));
            if (text.find('\0') != std::string::npos) {
                return false;
            }
            out.value = std::move(text);
            return true;
        }
        case 0x8:
            // A keyed archiver's UID: no value of ours.
            return has(at, info + 1);
        case 0xA:
        case 0xD: {
            std::uint64_t count = 0;
            if (!length(info, at, count)) {
                return false;
            }
            bool dictionary = (marker >> 4) == 0xD;
            std::uint64_t references = dictionary ? count * 2 : count;
            if (count > tableOffset_ || !has(at, references * referenceSize_)) {
                return false;
            }
            if (!dictionary) {
                PropertyList::Array array;
                array.reserve(static_cast<std::size_t>(count));
                for (std::uint64_t i = 0; i < count; ++i) {
                    std::uint64_t item = 0;
                    if (!reference(at + static_cast<std::size_t>(i) * referenceSize_, item)) {
                        return false;
                    }
                    array.emplace_back();
                    if (!object(item, depth + 1, array.back())) {
                        return false;
                    }
                }
                out.value = std::move(array);
                return true;
            }
            PropertyList::Dictionary dict;
            for (std::uint64_t i = 0; i < count; ++i) {
                std::uint64_t keyIndex = 0;
                std::uint64_t valueIndex = 0;
                if (!reference(at + static_cast<std::size_t>(i) * referenceSize_, keyIndex) ||
                    !reference(at + static_cast<std::size_t>(count + i) * referenceSize_, valueIndex)) {
                    return false;
                }
                PropertyList key;
                if (!object(keyIndex, depth + 1, key) || !std::holds_alternative<std::string>(key.value)) {
                    return false;
                }
                PropertyList value;
                if (!object(valueIndex, depth + 1, value)) {
                    return false;
                }
                dict.insert_or_assign(std::move(std::get<std::string>(key.value)), std::move(value));
            }
            out.value = std::move(dict);
            return true;
        }
        default:
            return false;
        }
    }

    // Big-endian UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD.
    std::string utf8FromUTF16(std::size_t at, std::size_t units) const {
        std::string out;
        out.reserve(units);
        for (std::size_t i = 0; i < units; ++i) {
            auto code = static_cast<std::uint32_t>(unsignedAt(at + i * 2, 2));
            if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units) {
                auto low = static_cast<std::uint32_t>(unsignedAt(at + (i + 1) * 2, 2));
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
            if (code >= 0xD800 && code <= 0xDFFF) {
                code = 0xFFFD;
            }
            if (code < 0x80) {
                out += static_cast<char>(code);
            } else if (code < 0x800) {
                out += static_cast<char>(0xC0 | (code >> 6));
                out += static_cast<char>(0x80 | (code & 0x3F));
            } else if (code < 0x10000) {
                out += static_cast<char>(0xE0 | (code >> 12));
                out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                out += static_cast<char>(0xF0 | (code >> 18));
                out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
            }
        }
        return out;
    }

    std::string_view bytes_;
    std::uint64_t nodes_;
    std::uint64_t textBytes_;
    std::size_t offsetSize_ = 0;
    std::size_t referenceSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::size_t tableOffset_ = 0;
};

// How deep the elements of an XML document nest, comments, processing instructions and CDATA passed over;
// the library's XML reader recurses once per level.
// (Stops counting once past `limit`.)
std::size_t xmlDepth(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
        std::string_view rest = text.substr(at);
        std::string_view end = ">";
        if (rest.starts_with("<!--")) {
            end = "-->";
        } else if (rest.starts_with("<![CDATA[")) {
            end = "]]>";
        }
        std::size_t close = text.find(end, at + 1);
        if (close == std::string_view::npos) {
            return deepest;
        }
        if (rest.starts_with("</")) {
            depth -= depth > 0 ? 1 : 0;
        } else if (rest.size() > 1 && rest[1] != '!' && rest[1] != '?' && text[close - 1] != '/') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) {
                return deepest;
            }
        }
        at = close + end.size();
    }
    return deepest;
}

// A NUL byte, or a character reference to U+0000 ("&#0;", "&#x00;" …).
bool holdsNul(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
        return true;
    }
    for (std::size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
        std::size_t digits = at + 2;
        if (digits < text.size() && (text[digits] == 'x' || text[digits] == 'X')) {
            ++digits;
        }
        std::size_t end = digits;
        while (end < text.size() && text[end] == '0') {
            ++end;
        }
        if (end > digits && end < text.size() && text[end] == ';') {
            return true;
        }
    }
    return false;
}

std::optional<ClockDate> treeDate(plist_t node) {
    plist_t copy = plist_copy(node);
    if (copy == nullptr) {
        return std::nullopt;
    }
    char* binary = nullptr;
    uint32_t length = 0;
    plist_to_bin(copy, &binary, &length);
    plist_free(copy);
    if (binary == nullptr) {
        return std::nullopt;
    }
    std::optional<PropertyList> decoded = BinaryReader(std::string_view(binary, length)).read();
    free(binary);
    if (!decoded) {
        return std::nullopt;
    }
    const auto* date = std::get_if<PropertyList::Date>(&decoded->value);
    return date != nullptr ? std::optional<ClockDate>(*date) : std::nullopt;
}

} // namespace

std::optional<PropertyList> PropertyList::decode(const std::string& bytes) {
    if (bytes.empty() || bytes.size() > UINT32_MAX) {
        return std::nullopt;
    }
    if (bytes.starts_with("bplist")) {
        // Never handed to the library: it asserts on some of these files, recurses without bound and copies
        // shared references out without a limit.
        return BinaryReader(bytes).read();
    }
    // The <plist> element and the value inside it take two levels above the containers. A NUL character
    // (which XML does not allow, written or as a reference) makes the library assert when it hands the text
    // out.
    if (xmlDepth(bytes, depthLimit + 2) > depthLimit + 2 || holdsNul(bytes)) {
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (root == nullptr) {
        return std::nullopt;
    }
    PropertyList result = convert(root, 0);
    plist_free(root);
    return result;
}

std::optional<PropertyList> PropertyList::read(const std::filesystem::path& path, std::size_t limit) {
    auto bytes = readRegularFile(path, limit);
    if (!bytes) {
        return std::nullopt;
    }
    return decode(*bytes);
}

const PropertyList* PropertyList::member(const std::string& key) const {
    const auto* dict = dictionary();
    if (dict == nullptr) {
        return nullptr;
    }
    auto it = dict->find(key);
    return it == dict->end() ? nullptr : &it->second;
}

std::optional<std::string> PropertyList::string(const std::string& key) const {
    const auto* m = member(key);
    if (m == nullptr) {
        return std::nullopt;
    }
    const auto* s = std::get_if<std::string>(&m->value);
    return s != nullptr ? std::optional<std::string>(*s) : std::nullopt;
}

std::optional<bool> PropertyList::boolean(const std::string& key) const {
    const auto* m = member(key);
    if (m == nullptr) {
        return std::nullopt;
    }
    const auto* b = std::get_if<bool>(&m->value);
    return b != nullptr ? std::optional<bool>(*b) : std::nullopt;
}

std::optional<std::int64_t> PropertyList::integer(const std::string& key) const {
    const auto* m = member(key);
    if (m == nullptr) {
        return std::nullopt;
    }
    const auto* i = std::get_if<std::int64_t>(&m->value);
    return i != nullptr ? std::optional<std::int64_t>(*i) : std::nullopt;
}

std::optional<PropertyList::Date> PropertyList::date(const std::string& key) const {
    const auto* m = member(key);
    if (m == nullptr) {
        return std::nullopt;
    }
    const auto* d = std::get_if<Date>(&m->value);
    return d != nullptr ? std::optional<Date>(*d) : std::nullopt;
}

} // namespace Platform
