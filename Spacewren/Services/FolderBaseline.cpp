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
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(unix)));
}

double referenceSeconds(Date date) {
    return std::chrono::duration<double>(date.time_since_epoch()).count() - referenceDate;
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
    for (const auto& [path, value] : sizes->items()) {
        if (value.is_number_integer() && !value.is_number_unsigned()) {
            baseline.sizes.emplace(path, value.get<std::int64_t>());
        } else if (value.is_number_unsigned() && value.get<std::uint64_t>() <= INT64_MAX) {
            baseline.sizes.emplace(path, static_cast<std::int64_t>(value.get<std::uint64_t>()));
        } else {
            return std::nullopt;
        }
    }
    return baseline;
}

std::string FolderBaseline::encode() const {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [path, bytes] : sizes) {
        if (Wrenbase::replacingInvalidUTF8(path) == path) {
            object[path] = bytes;
        }
    }
    nlohmann::json json = {{"date", referenceSeconds(date)}, {"sizes", std::move(object)}};
    return json.dump();
}

bool FolderBaseline::write(const std::filesystem::path& url, std::string_view bytes) {
    std::error_code ignored;
    std::filesystem::create_directories(url.parent_path(), ignored);
    return Platform::replaceFileAtomically(url, bytes, 0644);
}

} // namespace Spacewren
