/*
 * Keeps a running total of freed bytes and converts it to and from JSON. add skips entries at or
 * before countedThrough and then moves that mark to the newest entry seen, so passing the same
 * entries again adds nothing. fromJSON is all or nothing: one unusable field makes the whole
 * result absent.
 */
#include "Wrenbase/Removal/FreedTotal.h"

#include "Wrenbase/Removal/FreedSpace.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace Wrenbase {

namespace {

using json = nlohmann::json;
using namespace std::chrono;

// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr std::int64_t referenceDate = 978307200;

double referenceSeconds(Date date) {
    return Platform::clockSecondsSince(date, referenceDate);
}

// Any finite number reads; one beyond what the date type holds gives that end of its range.
std::optional<Date> dateFromReferenceSeconds(const json& value) {
    if (!value.is_number()) {
        return std::nullopt;
    }
    return Platform::clockDateFromSeconds(value.get<double>(), referenceDate);
}

// Accepts a number written as a float if it has no fractional part: 3.0 reads as 3, while 3.5 is
// absent.
std::optional<std::int64_t> wholeNumber(const json& value) {
    if (value.is_number_unsigned()) {
        auto n = value.get<std::uint64_t>();
        return n <= static_cast<std::uint64_t>(INT64_MAX) ? std::optional<std::int64_t>(n) : std::nullopt;
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        // The bounds lie just inside the 64-bit range, because converting a double beyond that
        // range is undefined behaviour.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -9.2e18 && d <= 9.2e18) {
            return static_cast<std::int64_t>(d);
        }
    }
    return std::nullopt;
}

// A present date key must hold a number; a missing or null one means absent.
bool readDate(const json& object, const char* key, std::optional<Date>& out) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        out.reset();
        return true;
    }
    out = dateFromReferenceSeconds(*found);
    // False here means the key was present but held no usable number, which makes fromJSON give
    // up.
    return out.has_value();
}

} // namespace

void FreedTotal::add(const std::vector<DeletionLogEntry>& entries) {
    // The old mark is held fixed for the whole batch because entries come in any order. With a
    // mark of 10 and entries at 12 and then 11, both count; comparing with the moving mark would
    // drop the one at 11.
    const std::optional<Date> threshold = countedThrough;
    std::optional<Date> latest = threshold;
    for (const auto& entry : entries) {
        if (threshold && entry.date <= *threshold) {
            continue;
        }
        // The mark moves on for entries that free nothing as well, whereas since follows only
        // those that add bytes.
        if (!latest || entry.date > *latest) {
            latest = entry.date;
        }
        std::int64_t freed = FreedSpace::freedBytes(entry);
        if (freed > 0) {
            bytes = FreedSpace::addingBytes(bytes, freed);
            if (!since || entry.date < *since) {
                since = entry.date;
            }
        }
    }
    countedThrough = latest;
}

std::string FreedTotal::toJSON() const {
    json object = {{"bytes", bytes}};
    if (since) {
        object["since"] = referenceSeconds(*since);
    }
    if (countedThrough) {
        object["countedThrough"] = referenceSeconds(*countedThrough);
    }
    return object.dump();
}

std::optional<FreedTotal> FreedTotal::fromJSON(std::string_view text) {
    // The JSON reader stops at a NUL and keeps what came before it; no valid text holds one.
    if (text.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    // With false as the last argument, malformed text gives a discarded value instead of an
    // exception.
    json object = json::parse(text, nullptr, false);
    if (object.is_discarded() || !object.is_object()) {
        return std::nullopt;
    }
    auto bytesValue = object.find("bytes");
    if (bytesValue == object.end()) {
        return std::nullopt;
    }
    FreedTotal total;
    auto bytes = wholeNumber(*bytesValue);
    if (!bytes || !readDate(object, "since", total.since) ||
        !readDate(object, "countedThrough", total.countedThrough)) {
        return std::nullopt;
    }
    total.bytes = *bytes;
    return total;
}

} // namespace Wrenbase
