#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Platform {

// The user defaults: typed settings kept per suite in one JSON file of ours ("<folder>/<suite>.json"). Every
// value remembers its type (a date reads back as a date, data as data, 1.0 as a double), writes replace the
// file atomically, and a file that cannot be decoded reads as empty and is copied to "<suite>.json.broken"
// before it is first overwritten.
//
// Objects are cheap handles on one file: every handle on the same file sees the same values, reads come from
// a process-wide cache that is refreshed when the file changes, and each change is a read-modify-write under
// an exclusive lock on the folder, so handles in other threads or processes do not lose each other's keys.
class UserDefaults {
  public:
    using Date = std::chrono::system_clock::time_point;
    using Data = std::vector<std::uint8_t>;
    struct Value;
    using List = std::vector<Value>;
    using Map = std::map<std::string, Value, std::less<>>;

    struct Value {
        std::variant<bool, std::int64_t, double, std::string, Date, Data, List, Map> storage;

        Value(bool value) : storage(value) {}
        template <std::integral T>
        requires(!std::same_as<T, bool>) Value(T value) : storage(static_cast<std::int64_t>(value)) {}
        Value(double value) : storage(value) {}
        Value(std::string value) : storage(std::move(value)) {}
        Value(std::string_view value) : storage(std::string(value)) {}
        Value(const char* value) : storage(std::string(value)) {}
        Value(Date value) : storage(value) {}
        Value(Data value) : storage(std::move(value)) {}
        Value(List value) : storage(std::move(value)) {}
        Value(Map value) : storage(std::move(value)) {}

        template <typename T> const T* as() const { return std::get_if<T>(&storage); }

        bool operator==(const Value& other) const;
    };

    // The handle on one file; the folder is created on the first write.
    explicit UserDefaults(std::filesystem::path file);

    // "spacewren" in the user's settings folder (Platform::configFolder of the user database's home).
    static std::filesystem::path defaultFolder();
    // The application's own settings: "settings.json" in the folder.
    static UserDefaults standard(const std::filesystem::path& folder = defaultFolder());
    // Another suite in the same folder; absent when no defaults can be made for the name (empty, not a plain
    // file name, or the standard suite's own name).
    static std::optional<UserDefaults> suite(std::string_view name,
                                             const std::filesystem::path& folder = defaultFolder());

    // A suite kept in memory only: it starts empty, never reads or writes a file, and lasts as long as a
    // handle on it. Copies of the handle share the values.
    static UserDefaults inMemory();

    static constexpr std::string_view standardSuiteName = "settings";

    // The suite's file; empty for a suite in memory.
    const std::filesystem::path& file() const { return file_; }

    std::optional<Value> object(std::string_view key) const;
    // Typed reads: absent when the key is missing or holds a value of another type.
    std::optional<bool> boolean(std::string_view key) const;
    std::optional<std::int64_t> integer(std::string_view key) const;
    std::optional<double> real(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    std::optional<Date> date(std::string_view key) const;
    std::optional<Data> data(std::string_view key) const;
    std::optional<List> list(std::string_view key) const;
    std::optional<Map> map(std::string_view key) const;
    // Every stored key and value.
    Map dictionary() const;

    // Stores or removes one key. False when the file could not be written (the stored values are then those
    // of the file as it is) or a text is not valid UTF-8.
    bool set(std::string_view key, Value value);
    bool remove(std::string_view key);

    // When the suite's file cannot be decoded (wholly or in part), copies it to "<suite>.json.broken" now,
    // so the user can be told where it went, and answers that path; an empty path when no copy could be
    // made; absent when the file is sound, missing, or the suite lives in memory.
    std::optional<std::filesystem::path> setAsideIfDamaged() const;

  private:
    struct Memory;

    std::filesystem::path file_;
    std::shared_ptr<Memory> memory_; // set for a suite in memory
};

} // namespace Platform
