/*
 * Turns a table of folder sizes and its date into compact JSON and back, and reads and writes it
 * as a file. read() hands the bytes to decode(), which takes all or nothing: one bad entry gives
 * no baseline instead of a partial one. encode() and write() are separate, so the text can be made
 * on one thread and written on another. Paths that cannot be JSON names go through an escaped
 * form, which decode() undoes.
 */
#include "Spacewren/Services/FolderBaseline.h"

#include "Platform/ClockDate.h"
#include "Platform/FileRead.h"
#include "Platform/FileWrite.h"
#include "Wrenbase/Removal/ReplacingInvalidUTF8.h"

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <system_error>

namespace Spacewren {

namespace {

using Wrenbase::Date;

// 2001-01-01 00:00:00 UTC in seconds since the Unix epoch: the file's reference date.
constexpr double referenceDate = 978307200.0;

// Absent for an infinite or NaN number of seconds. 0 becomes 978307200 on the Unix clock.
std::optional<Date> dateFromReferenceSeconds(double seconds) {
    if (!std::isfinite(seconds)) {
        return std::nullopt;
    }
    double unix = seconds + referenceDate;
    // Far from 1970 nanoseconds overflow: the clock's checked conversion holds such a date at its nearest
    // end.
    if (std::fabs(unix) > 9.0e9) {
        return Platform::clockDateFromSeconds(unix);
    }
    // At most 9.0e9 seconds here, and a signed 64-bit count of nanoseconds reaches about 9.22e9.
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(unix)));
}

double referenceSeconds(Date date) {
    return std::chrono::duration<double>(date.time_since_epoch()).count() - referenceDate;
}

// JSON names must be UTF-8. A path that is not is stored as this prefix and its bytes, every byte outside
// printable ASCII and every "%" written as "%XX". Paths are absolute, so no plain name starts with it.
constexpr std::string_view escapedPrefix = "escaped:";

std::string escapedPath(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out(escapedPrefix);
    for (unsigned char c : path) {
        // The byte 0xE9 becomes "%E9" and "%" itself "%25", so a "%" in the result always opens an
        // escape.
        if (c < 0x20 || c >= 0x7F || c == '%') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Undoes escapedPath(). The caller must have checked the prefix, which is cut off unseen; a cut
// short or malformed "%XX" makes the whole name absent. Only capital hex digits count, as
// escapedPath() writes no others.
std::optional<std::string> unescapedPath(std::string_view name) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    };
    name.remove_prefix(escapedPrefix.size());
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '%') {
            out += name[i];
            continue;
        }
        if (i + 2 >= name.size()) {
            return std::nullopt;
        }
        int high = digit(name[i + 1]);
        int low = digit(name[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

} // namespace

std::optional<FolderBaseline> FolderBaseline::read(const std::filesystem::path& url) {
    std::optional<std::string> bytes = Platform::readRegularFile(url, fileSizeLimit);
    if (!bytes) {
        return std::nullopt;
    }
    return decode(*bytes);
}

std::optional<FolderBaseline> FolderBaseline::decode(std::string_view bytes) {
    // The JSON reader stops at a NUL and keeps what came before it; no valid file holds one.
    if (bytes.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    // With exceptions turned off, broken text comes back as a discarded value.
    auto json = nlohmann::json::parse(bytes, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    auto date = json.find("date");
    auto sizes = json.find("sizes");
    if (date == json.end() || !date->is_number() || sizes == json.end() || !sizes->is_object()) {
        return std::nullopt;
    }
    std::optional<Date> when = dateFromReferenceSeconds(date->get<double>());
    if (!when) {
        return std::nullopt;
    }
    FolderBaseline baseline{*when, {}};
    baseline.sizes.reserve(sizes->size());
    for (const auto& [name, value] : sizes->items()) {
        std::optional<std::string> path = name;
        if (name.starts_with(escapedPrefix)) {
            path = unescapedPath(name);
            if (!path) {
                return std::nullopt;
            }
        }
        // The parser keeps a non-negative integer as unsigned, so this branch takes the negative
        // ones; a fraction falls through to the last branch and rejects the file.
        if (value.is_number_integer() && !value.is_number_unsigned()) {
            baseline.sizes.emplace(*path, value.get<std::int64_t>());
        } else if (value.is_number_unsigned() && value.get<std::uint64_t>() <= INT64_MAX) {
            baseline.sizes.emplace(*path, static_cast<std::int64_t>(value.get<std::uint64_t>()));
        } else {
            return std::nullopt;
        }
    }
    return baseline;
}

std::string FolderBaseline::encode() const {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [path, bytes] : sizes) {
        // A valid path that itself starts with the prefix is escaped too, else decode() would take
        // it for an escaped one.
        const bool plain = Wrenbase::replacingInvalidUTF8(path) == path && !path.starts_with(escapedPrefix);
        object[plain ? path : escapedPath(path)] = bytes;
    }
    nlohmann::json json = {{"date", referenceSeconds(date)}, {"sizes", std::move(object)}};
    return json.dump();
}

bool FolderBaseline::write(const std::filesystem::path& url, std::string_view bytes) {
    std::error_code ignored;
    // An error here is passed over; the result comes from the write alone.
    std::filesystem::create_directories(url.parent_path(), ignored);
    return Platform::replaceFileAtomically(url, bytes, 0644);
}

} // namespace Spacewren
