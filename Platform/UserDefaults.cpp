/*
 * Stores typed settings in a JSON file, or in memory for an instance made by inMemory(). Reads go
 * through a process-wide cache that is checked against the file's identity at each access. Writes
 * take a lock on the folder, then cacheMutex, re-read the file if it changed, apply the edit to a
 * copy and replace the file whole. A file that did not decode fully still serves its readable
 * keys, and its old state is kept under a ".broken" name before a write replaces it.
 */
#include "Platform/UserDefaults.h"

#include "Platform/ClockDate.h"
#include "Platform/FileRead.h"
#include "Platform/FileWrite.h"
#include "Platform/UserDatabase.h"
#include "Platform/UserFolders.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

using json = nlohmann::json;
using Value = UserDefaults::Value;
using Map = UserDefaults::Map;

// 64 MiB, passed to readRegularFile as the limit for a settings file.
constexpr std::size_t fileLimit = 64 * 1024 * 1024;
// Counted in bytes. With ".json" and ".broken" added, the longest name has 212 bytes, below the
// usual Linux limit of 255.
constexpr std::size_t suiteNameLimit = 200;

// ---- base64 for data values

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four digits of six bits; a shorter tail is filled up with "=". The reserved
// size rounds up: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
std::string encodeBase64(const UserDefaults::Data& data) {
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    std::size_t rest = data.size() - i;
    if (rest > 0) {
        // The missing low bytes count as zero. The single byte 77 gives the digits 19 and 16,
        // hence "TQ=="; the bytes 77 and 97 give "TWE=".
        std::uint32_t n = data[i] << 16;
        if (rest == 2) {
            n |= data[i + 1] << 8;
        }
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += rest == 2 ? alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The inverse of `alphabet`; -1 marks a character outside it, "=" included, so padding has to be
// recognised by the caller.
int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

// Strict about form: the length must be a multiple of four, and line breaks or spaces are refused.
// Empty text decodes to empty data, not to a failure.
std::optional<UserDefaults::Data> decodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    UserDefaults::Data out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int padding = 0;
        std::uint32_t n = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            char c = text[i + j];
            // Padding is accepted just in the last two places of the last group. It still shifts
            // `n`, so the bytes end up in the same positions as in a full group.
            if (c == '=' && last && j >= 2) {
                ++padding;
                n <<= 6;
                continue;
            }
            int digit = base64Digit(c);
            // The second test refuses a digit after padding, as in "TQ=A".
            if (digit < 0 || padding > 0) {
                return std::nullopt;
            }
            n = (n << 6) | static_cast<std::uint32_t>(digit);
        }
        // "TQ==" leaves n = 0x4D0000 with two paddings, so just the top byte, 77, is written.
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        if (padding < 2) {
            out.push_back(static_cast<std::uint8_t>(n >> 8));
        }
        if (padding < 1) {
            out.push_back(static_cast<std::uint8_t>(n));
        }
    }
    return out;
}

// ---- one value as a one-member object naming its type, so that every type reads back as itself

json encode(const Value& value) {
    // The member name records the C++ type: the integer 42 becomes {"integer": 42}. Lists and maps
    // encode their elements the same way, recursively. A new alternative needs a branch here and a
    // matching one in decode, because the final else treats whatever is left as a map.
    return std::visit(
        [](const auto& v) -> json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                return {{"bool", v}};
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return {{"integer", v}};
            } else if constexpr (std::is_same_v<T, double>) {
                // JSON has no NaN or infinities.
                if (std::isnan(v)) {
                    // The three special values are written as words, which decode turns back into
                    // numbers.
                    return {{"double", "nan"}};
                }
                if (std::isinf(v)) {
                    return {{"double", v > 0 ? "inf" : "-inf"}};
                }
                return {{"double", v}};
            } else if constexpr (std::is_same_v<T, std::string>) {
                return {{"text", v}};
            } else if constexpr (std::is_same_v<T, UserDefaults::Date>) {
                // Dates are stored as a whole count of nanoseconds since the epoch, which avoids
                // the rounding of a floating-point number.
                auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(v.time_since_epoch()).count();
                return {{"date", static_cast<std::int64_t>(ns)}};
            } else if constexpr (std::is_same_v<T, UserDefaults::Data>) {
                return {{"data", encodeBase64(v)}};
            } else if constexpr (std::is_same_v<T, UserDefaults::List>) {
                json list = json::array();
                for (const auto& element : v) {
                    list.push_back(encode(element));
                }
                return {{"list", std::move(list)}};
            } else {
                json map = json::object();
                for (const auto& [key, element] : v) {
                    map[key] = encode(element);
                }
                return {{"map", std::move(map)}};
            }
        },
        value.storage);
}

// The parser holds non-negative integers as unsigned, and is_number_integer is true for those too,
// so the two cases are kept apart. 9223372036854775808, one above INT64_MAX, is refused instead of
// wrapping to a negative number; 1.0 is refused as not an integer.
std::optional<std::int64_t> integerOf(const json& j) {
    if (j.is_number_integer() && !j.is_number_unsigned()) {
        return j.get<std::int64_t>();
    }
    if (j.is_number_unsigned()) {
        auto n = j.get<std::uint64_t>();
        if (n <= static_cast<std::uint64_t>(INT64_MAX)) {
            return static_cast<std::int64_t>(n);
        }
    }
    return std::nullopt;
}

// The inverse of encode. `depth` counts the enclosing lists and maps and stops the recursion
// beyond 64, so a deeply nested file cannot use up the stack here.
std::optional<Value> decode(const json& j, int depth = 0) {
    if (!j.is_object() || j.size() != 1 || depth > 64) {
        return std::nullopt;
    }
    auto member = j.begin();
    const std::string& type = member.key();
    const json& v = member.value();
    if (type == "bool" && v.is_boolean()) {
        return Value(v.get<bool>());
    }
    if (type == "integer") {
        if (auto n = integerOf(v)) {
            return Value(*n);
        }
        return std::nullopt;
    }
    if (type == "double") {
        // Whole numbers are accepted as well, so a hand-written {"double": 1} reads as 1.0.
        if (v.is_number()) {
            return Value(v.get<double>());
        }
        if (v.is_string()) {
            const auto& s = v.get_ref<const std::string&>();
            if (s == "nan") {
                return Value(std::nan(""));
            }
            if (s == "inf" || s == "-inf") {
                return Value(s == "inf" ? HUGE_VAL : -HUGE_VAL);
            }
        }
        return std::nullopt;
    }
    if (type == "text" && v.is_string()) {
        return Value(v.get<std::string>());
    }
    if (type == "date") {
        if (auto n = integerOf(v)) {
            return Value(UserDefaults::Date(
                std::chrono::duration_cast<UserDefaults::Date::duration>(std::chrono::nanoseconds(*n))));
        }
        return std::nullopt;
    }
    if (type == "data" && v.is_string()) {
        if (auto data = decodeBase64(v.get_ref<const std::string&>())) {
            return Value(std::move(*data));
        }
        return std::nullopt;
    }
    if (type == "list" && v.is_array()) {
        UserDefaults::List list;
        for (const auto& element : v) {
            // One element that cannot be decoded fails the whole list; a shortened list would look
            // like a complete value. Maps below follow the same rule.
            auto decoded = decode(element, depth + 1);
            if (!decoded) {
                return std::nullopt;
            }
            list.push_back(std::move(*decoded));
        }
        return Value(std::move(list));
    }
    if (type == "map" && v.is_object()) {
        Map map;
        for (const auto& [key, element] : v.items()) {
            auto decoded = decode(element, depth + 1);
            if (!decoded) {
                return std::nullopt;
            }
            map.emplace(key, std::move(*decoded));
        }
        return Value(std::move(map));
    }
    // Reached by an unknown type name or by a known one with the wrong kind of content, such as
    // {"bool": 1}.
    return std::nullopt;
}

// ---- the file and its process-wide cache

// What the file held when it was last read; `damaged` when it exists but did not decode whole (its readable
// keys are kept, the rest would be lost by the next write).
struct Contents {
    Map values;
    bool damaged = false;
    std::optional<std::string> raw; // the bytes of a damaged file, when they could be read
};

// Tells whether a file is still the one that was read. Replacing it by another file shows in the
// inode, and an edit that keeps the size and puts the modification time back still shows in the
// change time.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    bool operator==(const Identity&) const = default;
};

struct CacheEntry {
    std::optional<Identity> identity; // absent: the file did not exist
    Contents contents;
};

// Guards the cache and the references that current() hands out: a Contents reference may be used
// just while this is held.
std::mutex cacheMutex;
std::map<std::filesystem::path, CacheEntry>& cache() {
    static std::map<std::filesystem::path, CacheEntry> entries;
    return entries;
}

std::optional<Identity> identityOf(const std::filesystem::path& file, bool& exists) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) {
        // Only a missing file or folder counts as "does not exist". After another error, such as
        // denied access, `exists` stays true without an identity, so the caller tries to read the
        // file and does not take it for an empty store.
        exists = errno != ENOENT && errno != ENOTDIR;
        return std::nullopt;
    }
    exists = true;
    // Through the checked helper: a date after 2262 would overflow nanoseconds in 64 bits.
    auto nanoseconds = [](const struct timespec& time) {
        return clockDate(time.tv_sec, time.tv_nsec).time_since_epoch().count();
    };
    return Identity{info.st_dev, info.st_ino, info.st_size, nanoseconds(info.st_mtim),
                    nanoseconds(info.st_ctim)};
}

// A missing file is an empty, undamaged store. Damage comes in two degrees: unreadable or not a
// JSON object, which yields no values, and single keys that do not decode, which leaves the others
// usable.
Contents parse(const std::filesystem::path& file, bool exists) {
    Contents contents;
    if (!exists) {
        return contents;
    }
    auto text = readRegularFile(file, fileLimit);
    if (!text) {
        // There are no bytes to keep in `raw`, which makes setAside move the item itself.
        contents.damaged = true;
        return contents;
    }
    // The JSON reader stops at a NUL and keeps what came before it; no valid file holds one.
    json root = text->find('\0') != std::string::npos ? json(json::value_t::discarded)
                                                      : json::parse(*text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        contents.damaged = true;
        contents.raw = std::move(*text);
        return contents;
    }
    for (const auto& [key, value] : root.items()) {
        if (auto decoded = decode(value)) {
            contents.values.emplace(key, std::move(*decoded));
        } else {
            contents.damaged = true;
        }
    }
    if (contents.damaged) {
        // Moved just now because the text is needed for nothing after parsing.
        contents.raw = std::move(*text);
    }
    return contents;
}

// The file's contents now, from the cache when the file did not change since it was read. Called with
// cacheMutex held.
const Contents& current(const std::filesystem::path& file) {
    bool exists = false;
    auto identity = identityOf(file, exists);
    auto& entry = cache()[file];
    // Two absent identities compare equal, so has_value() is needed to make an unknown state count
    // as stale.
    bool fresh = entry.identity == identity && identity.has_value();
    if (!fresh || !exists) {
        // This identity was taken before the file is read. If the file changes in between, the
        // next call sees a different identity and reads again; taken afterwards, it could label
        // old contents as new.
        entry.identity = identity;
        entry.contents = parse(file, exists);
    }
    return entry.contents;
}

// Replaces `file` by `bytes`, readable by the user alone.
bool writeAtomically(const std::filesystem::path& file, std::string_view bytes) {
    return replaceFileAtomically(file, bytes, 0600);
}

// Keeps what a damaged file held before it is replaced: its bytes when they could be read, else the item
// itself moved aside.
bool setAside(const std::filesystem::path& file, const Contents& contents) {
    std::filesystem::path broken = file;
    broken += ".broken";
    if (contents.raw) {
        // This writes a copy and leaves the original in place, while the rename below takes it
        // away. Either way an earlier ".broken" file is replaced.
        return writeAtomically(broken, *contents.raw);
    }
    return ::rename(file.c_str(), broken.c_str()) == 0;
}

// An exclusive lock on the folder, so that read-modify-write cycles of other processes do not interleave.
class FolderLock {
  public:
    explicit FolderLock(const std::filesystem::path& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        // A signal can interrupt the wait, in which case it starts again.
        while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same descriptor twice and drop the lock early.
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool locked() const { return fd_ >= 0; }

  private:
    int fd_;
};

// Runs one read-modify-write cycle. `change` edits a copy of the values and returns whether there
// is something to write; false ends the cycle as a success with the file untouched. The folder
// lock is taken before cacheMutex, the same order as in setAsideIfDamaged, so the two cannot wait
// for each other.
template <typename Change> bool modify(const std::filesystem::path& file, Change change) {
    std::error_code ec;
    // The error is not looked at here: if the folder could not be made, opening it for the lock
    // fails next.
    std::filesystem::create_directories(file.parent_path(), ec);
    FolderLock lock(file.parent_path());
    if (!lock.locked()) {
        return false;
    }
    std::lock_guard guard(cacheMutex);
    // Read under the folder lock, so a write that another process finished while this one waited
    // is included.
    const Contents& before = current(file);
    Map values = before.values;
    if (!change(values)) {
        return true;
    }
    json root = json::object();
    for (const auto& [key, value] : values) {
        root[key] = encode(value);
    }
    std::string text;
    try {
        // Done before the disk is touched, so a text that cannot be written leaves the old file as
        // it was.
        text = root.dump(2) + "\n";
    } catch (const json::exception&) {
        return false; // a key or text that is not UTF-8
    }
    // The new file holds just the keys that could be decoded, so the old state must be kept first;
    // if that fails, nothing is overwritten.
    if (before.damaged && !setAside(file, before)) {
        return false;
    }
    if (!writeAtomically(file, text)) {
        return false;
    }
    // The next access reads the new file. This also destroys what `before` refers to, so it must
    // stay the last use.
    cache().erase(file);
    return true;
}

// Whether the store can hold the value: every key and text valid UTF-8.
bool storable(const Value& value) {
    // Makes the JSON text and throws it away; dump() throws on text that is not UTF-8.
    try {
        (void)encode(value).dump();
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

// The name becomes a file name in the settings folder, so a slash or a leading dot, which includes
// "..", is refused. The standard name is reserved so that a suite cannot share the file of
// standard().
bool validSuiteName(std::string_view name) {
    return !name.empty() && name.size() <= suiteNameLimit && name.front() != '.' &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
           name != UserDefaults::standardSuiteName;
}

} // namespace

struct UserDefaults::Memory {
    std::mutex mutex;
    Map values;
};

bool UserDefaults::Value::operator==(const Value& other) const {
    // Follows the stored alternative's own comparison, so a double NaN is not equal to itself.
    return storage == other.storage;
}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path UserDefaults::defaultFolder() {
    return configFolder(userHome()) / "spacewren";
}

UserDefaults UserDefaults::standard(const std::filesystem::path& folder) {
    return UserDefaults(folder / (std::string(standardSuiteName) + ".json"));
}

UserDefaults UserDefaults::inMemory() {
    // The path stays empty; the methods test `memory_` first and do not reach the file.
    UserDefaults defaults{std::filesystem::path()};
    defaults.memory_ = std::make_shared<Memory>();
    return defaults;
}

std::optional<UserDefaults> UserDefaults::suite(std::string_view name, const std::filesystem::path& folder) {
    if (!validSuiteName(name)) {
        return std::nullopt;
    }
    return UserDefaults(folder / (std::string(name) + ".json"));
}

std::optional<UserDefaults::Value> UserDefaults::object(std::string_view key) const {
    auto find = [&](const Map& values) -> std::optional<Value> {
        auto found = values.find(key);
        if (found == values.end()) {
            return std::nullopt;
        }
        // Returns a copy made while the lock is held, so the caller keeps nothing that a later
        // write could change.
        return found->second;
    };
    if (memory_) {
        std::lock_guard guard(memory_->mutex);
        return find(memory_->values);
    }
    std::lock_guard guard(cacheMutex);
    return find(current(file_).values);
}

namespace {

// Makes no conversion: a key that holds another type looks the same as a missing key. An integer 1
// is therefore absent for real().
template <typename T> std::optional<T> typed(const std::optional<Value>& value) {
    if (value) {
        if (const T* v = value->as<T>()) {
            return *v;
        }
    }
    return std::nullopt;
}

} // namespace

// This and the getters below differ just in the type they ask for; object() does the locking and
// copying.
std::optional<bool> UserDefaults::boolean(std::string_view key) const {
    return typed<bool>(object(key));
}
std::optional<std::int64_t> UserDefaults::integer(std::string_view key) const {
    return typed<std::int64_t>(object(key));
}
std::optional<double> UserDefaults::real(std::string_view key) const {
    return typed<double>(object(key));
}
std::optional<std::string> UserDefaults::string(std::string_view key) const {
    return typed<std::string>(object(key));
}
std::optional<UserDefaults::Date> UserDefaults::date(std::string_view key) const {
    return typed<Date>(object(key));
}
std::optional<UserDefaults::Data> UserDefaults::data(std::string_view key) const {
    return typed<Data>(object(key));
}
std::optional<UserDefaults::List> UserDefaults::list(std::string_view key) const {
    return typed<List>(object(key));
}
std::optional<UserDefaults::Map> UserDefaults::map(std::string_view key) const {
    return typed<Map>(object(key));
}

// A copy of the whole store. For a damaged file it holds the keys that could be decoded.
UserDefaults::Map UserDefaults::dictionary() const {
    if (memory_) {
        std::lock_guard guard(memory_->mutex);
        return memory_->values;
    }
    std::lock_guard guard(cacheMutex);
    return current(file_).values;
}

bool UserDefaults::set(std::string_view key, Value value) {
    if (memory_) {
        // Key and value are checked together by wrapping them in a map, so a store in memory
        // refuses the same invalid UTF-8 as one in a file does.
        if (!storable(Value(Map{{std::string(key), value}}))) {
            return false;
        }
        std::lock_guard guard(memory_->mutex);
        memory_->values.insert_or_assign(std::string(key), std::move(value));
        return true;
    }
    return modify(file_, [&](Map& values) {
        values.insert_or_assign(std::string(key), std::move(value));
        return true;
    });
}

bool UserDefaults::remove(std::string_view key) {
    if (memory_) {
        std::lock_guard guard(memory_->mutex);
        memory_->values.erase(std::string(key));
        return true;
    }
    return modify(file_, [&](Map& values) {
        auto found = values.find(key);
        if (found == values.end()) {
            // A missing key needs no write, so the file stays untouched and remove() still reports
            // success.
            return false;
        }
        values.erase(found);
        return true;
    });
}

// Has three answers: absent when nothing is damaged or the store is in memory, the ".broken" path
// when the old state was kept, and an empty path when the file is damaged but could not be set
// aside.
std::optional<std::filesystem::path> UserDefaults::setAsideIfDamaged() const {
    if (memory_) {
        return std::nullopt;
    }
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    FolderLock lock(file_.parent_path());
    std::lock_guard guard(cacheMutex);
    const Contents& contents = current(file_);
    if (!contents.damaged) {
        return std::nullopt;
    }
    std::filesystem::path broken = file_;
    broken += ".broken";
    // The lock is tested just here, so an undamaged or missing file is reported as such even when
    // the folder cannot be opened.
    if (!lock.locked() || !setAside(file_, contents)) {
        return std::filesystem::path();
    }
    return broken;
}

} // namespace Platform
