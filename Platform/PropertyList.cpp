#include "Platform/PropertyList.h"

#include "Platform/FileRead.h"

#include <plist/plist.h>

#include <cstdlib>

namespace Platform {

namespace {

// Seconds between 1970-01-01 and 2001-01-01, the epoch of property-list dates.
constexpr std::int64_t referenceDateOffset = 978307200;

PropertyList convert(plist_t node, int depth) {
    PropertyList out;
    if (node == nullptr || depth > 64) {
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
        out.value = PropertyList::Date(std::chrono::seconds(referenceDateOffset + sec) +
                                       std::chrono::microseconds(usec));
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
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            if (key == nullptr) {
                break;
            }
            dict.emplace(key, convert(item, depth + 1));
            free(key);
        }
        free(it);
        out.value = std::move(dict);
        break;
    }
    default:
        break;
    }
    return out;
}

} // namespace

std::optional<PropertyList> PropertyList::decode(const std::string& bytes) {
    if (bytes.empty() || bytes.size() > UINT32_MAX) {
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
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
