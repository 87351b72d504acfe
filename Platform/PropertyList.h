#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Platform {

// A decoded property list (XML or binary) as plain values.
struct PropertyList {
    using Array = std::vector<PropertyList>;
    using Dictionary = std::map<std::string, PropertyList>;
    using Date = std::chrono::system_clock::time_point;
    struct Data {
        std::string bytes;
        bool operator==(const Data&) const = default;
    };

    std::variant<std::monostate, bool, std::int64_t, double, std::string, Date, Data, Array, Dictionary>
        value;

    // Decodes bytes in either format; absent when they are not a property list.
    static std::optional<PropertyList> decode(const std::string& bytes);
    // Reads a regular file of at most `limit` bytes (links and FIFOs refused) and decodes it.
    static std::optional<PropertyList> read(const std::filesystem::path& path,
                                            std::size_t limit = 4 * 1024 * 1024);

    // Typed look-ups; absent when the value is missing or of another type.
    const PropertyList* member(const std::string& key) const;
    std::optional<std::string> string(const std::string& key) const;
    std::optional<bool> boolean(const std::string& key) const;
    std::optional<std::int64_t> integer(const std::string& key) const;
    std::optional<Date> date(const std::string& key) const;

    const Dictionary* dictionary() const { return std::get_if<Dictionary>(&value); }
    const Array* array() const { return std::get_if<Array>(&value); }
};

} // namespace Platform
