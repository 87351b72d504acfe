/*
 * Runs the simulator tool through xcrun and turns its JSON lists into devices and runtimes sorted
 * by size. Both listings ask isAvailable first, so a lacking tool gives an empty list and an
 * undecodable answer gives no value; devices and runtimes flatten both cases to empty. The
 * decoders share small field readers that throw Malformed, which each decoder catches itself, so
 * one bad entry rejects its whole document. Runtime names and SDK versions are built as platform
 * word, space, version, so that they can be matched as text.
 */
#include "WrenbaseDirect/Simulators.h"

#include "Platform/ClockDate.h"
#include "Wrenbase/Removal/ReplacingInvalidUTF8.h"
#include "WrenbaseDirect/ExecutableFile.h"
#include "WrenbaseDirect/RunProcess.h"
#include "WrenbaseDirect/SimulatorError.h"
#include "WrenbaseDirect/TextSplitting.h"
#include "WrenbaseDirect/TextTrimming.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

namespace WrenbaseDirect {

namespace {

using nlohmann::json;

// Limits in seconds for one tool call, not for a batch: calls that only read get the shorter one,
// deletions and shutdown the longer.
constexpr double simulatorQueryLimit = 15;
constexpr double changeLimit = 120;

// Thrown inside a decoder when the document does not have the expected shape; the document then yields
// nothing.
struct Malformed {};

// The reference points into the given object, so the parsed document must outlive it. A null value
// counts as present here and is left to the caller's type check.
const json& required(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end()) {
        throw Malformed{};
    }
    return *found;
}

std::string requiredString(const json& object, const char* key) {
    const json& value = required(object, key);
    if (!value.is_string()) {
        throw Malformed{};
    }
    return value.get<std::string>();
}

// Absent when the key is missing (or null); a value of another type spoils the document.
const json* optionalMember(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

std::optional<std::string> optionalString(const json& object, const char* key) {
    const json* value = optionalMember(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        throw Malformed{};
    }
    return value->get<std::string>();
}

std::optional<bool> optionalBool(const json& object, const char* key) {
    const json* value = optionalMember(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_boolean()) {
        throw Malformed{};
    }
    return value->get<bool>();
}

std::optional<std::int64_t> optionalInt64(const json& object, const char* key) {
    const json* value = optionalMember(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // The JSON library keeps non-negative integers as unsigned, and is_number_integer is true for
    // them too. They are therefore tested first, so that a value such as 9223372036854775808 is
    // rejected instead of wrapping to a negative number.
    if (value->is_number_unsigned()) {
        auto number = value->get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            throw Malformed{};
        }
        return static_cast<std::int64_t>(number);
    }
    if (value->is_number_integer()) {
        return value->get<std::int64_t>();
    }
    // Number types other than integers end here as well, so 5.0 spoils the document just as a
    // string does.
    throw Malformed{};
}

std::optional<json> parseObject(const std::string& data) {
    // The JSON reader stops at a NUL and keeps what came before it; no valid output holds one.
    if (data.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    // The last argument turns exceptions off: bad syntax, empty text included, comes back as a
    // discarded value that the next test catches.
    json document = json::parse(data, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        return std::nullopt;
    }
    return document;
}

struct Sdk {
    const char* name;
    const char* platform;
};

// The platform words equal those of platformName, so the versions labelled with them can be
// compared with runtime names.
constexpr std::array<Sdk, 4> sdkTable = {{
    {"iphonesimulator", "iOS"},
    {"watchsimulator", "watchOS"},
    {"appletvsimulator", "tvOS"},
    {"xrsimulator", "visionOS"},
}};

// Reads a fixed number of ASCII digits at `at`.
std::optional<int> digits(const std::string& text, std::size_t at, std::size_t count) {
    // This bounds test lets parseISODate read its fields before it has checked the length of the
    // text.
    if (at + count > text.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

// Looks for a case-sensitive fragment anywhere in the identifier, so
// "com.apple.platform.iphonesimulator" gives "iOS".
std::optional<std::string> platformName(const std::string& identifier) {
    if (identifier.find("iphone") != std::string::npos) {
        return "iOS";
    }
    if (identifier.find("watch") != std::string::npos) {
        return "watchOS";
    }
    if (identifier.find("appletv") != std::string::npos) {
        return "tvOS";
    }
    if (identifier.find("xr") != std::string::npos) {
        return "visionOS";
    }
    return std::nullopt;
}

std::optional<Wrenbase::Date> parseISODate(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    // yyyy-MM-ddTHH:mm:ss followed by Z or ±HH:MM.
    const std::string& s = *text;
    auto year = digits(s, 0, 4);
    auto month = digits(s, 5, 2);
    auto day = digits(s, 8, 2);
    auto hour = digits(s, 11, 2);
    auto minute = digits(s, 14, 2);
    auto second = digits(s, 17, 2);
    // The length test stands before the separator tests, since the conditions run left to right
    // and the indexes must exist. Checking the separators is needed because the digit reads skip
    // over them.
    if (!year || !month || !day || !hour || !minute || !second || s.size() < 20 || s[4] != '-' ||
        s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':') {
        return std::nullopt;
    }
    int offsetMinutes = 0;
    // The exact lengths, 20 with Z and 25 with an offset, keep out fractional seconds and trailing
    // text.
    if (s.size() == 20 && s[19] == 'Z') {
        offsetMinutes = 0;
    } else if (s.size() == 25 && (s[19] == '+' || s[19] == '-') && s[22] == ':') {
        auto offsetHours = digits(s, 20, 2);
        auto offsetRest = digits(s, 23, 2);
        if (!offsetHours || !offsetRest || *offsetHours > 23 || *offsetRest > 59) {
            return std::nullopt;
        }
        offsetMinutes = (*offsetHours * 60 + *offsetRest) * (s[19] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    using namespace std::chrono;
    year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                        std::chrono::day{static_cast<unsigned>(*day)}};
    // The calendar check refuses dates such as 30 February. Second 60 is let through for leap
    // seconds and rolls over in the sum below, so 23:59:60 becomes midnight of the next day.
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 60) {
        return std::nullopt;
    }
    // Whole seconds cannot overflow for four-digit years; the date itself is clamped to the clock's range.
    std::int64_t days = sys_days{date}.time_since_epoch().count();
    // The offset is subtracted to get from local time to UTC: 10:20:30+02:00 is 37,230 s into the
    // day, less 7,200 s gives 30,030 s, or 08:20:30Z.
    return Platform::clockDate(days * 86400 + *hour * 3600 + *minute * 60 + *second -
                               std::int64_t{offsetMinutes} * 60);
}

// Works on the part after the last dot: "com.apple.CoreSimulator.SimRuntime.iOS-17-2" leaves
// "iOS-17-2", whose first piece is the platform and whose other pieces are joined with dots to
// "17.2". A key that yields no pieces is returned unchanged.
std::string runtimeDisplayName(const std::string& key) {
    auto parts = splitDropping(key, '.');
    if (parts.empty()) {
        return key;
    }
    auto pieces = splitDropping(parts.back(), '-');
    if (pieces.empty()) {
        return key;
    }
    std::string platform = pieces[0] == "xrOS" ? "visionOS" : pieces[0];
    std::string version;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        version += (i == 1 ? "" : ".") + pieces[i];
    }
    return platform + " " + version;
}

std::optional<std::vector<SimulatorDevice>> Simulators::decodeDevices(const std::string& data) {
    auto document = parseObject(data);
    if (!document) {
        return std::nullopt;
    }
    try {
        const json& runtimes = required(*document, "devices");
        if (!runtimes.is_object()) {
            return std::nullopt;
        }
        std::vector<SimulatorDevice> devices;
        // Each key names a runtime and its value is the array of that runtime's devices, so the
        // display name is worked out once per key. An empty array is valid and adds nothing.
        for (const auto& [key, list] : runtimes.items()) {
            if (!list.is_array()) {
                return std::nullopt;
            }
            std::string runtime = runtimeDisplayName(key);
            for (const json& object : list) {
                if (!object.is_object()) {
                    return std::nullopt;
                }
                SimulatorDevice device;
                device.udid = requiredString(object, "udid");
                device.name = requiredString(object, "name");
                device.runtime = runtime;
                device.isBooted = requiredString(object, "state") == "Booted";
                device.isAvailable = optionalBool(object, "isAvailable").value_or(true);
                auto lastUsedAt = optionalString(object, "lastUsedAt");
                auto lastBootedAt = optionalString(object, "lastBootedAt");
                // The choice depends on presence alone: a lastUsedAt that is there but does not
                // parse leaves the date absent. Such a text does not spoil the document, whereas a
                // value that is not a string does.
                device.lastUsed = parseISODate(lastUsedAt ? lastUsedAt : lastBootedAt);
                device.bytes = optionalInt64(object, "dataPathSize").value_or(0);
                devices.push_back(std::move(device));
            }
        }
        return devices;
    } catch (const Malformed&) {
        return std::nullopt;
    }
}

std::map<std::string, std::string> Simulators::pairedNames(const std::string& data) {
    auto document = parseObject(data);
    if (!document) {
        return {};
    }
    try {
        const json& pairs = required(*document, "pairs");
        if (!pairs.is_object()) {
            return {};
        }
        std::map<std::string, std::string> names;
        for (const auto& [identifier, pair] : pairs.items()) {
            if (!pair.is_object()) {
                return {};
            }
            const json& watch = required(pair, "watch");
            const json& phone = required(pair, "phone");
            if (!watch.is_object() || !phone.is_object()) {
                return {};
            }
            std::string watchUDID = requiredString(watch, "udid");
            std::string watchName = requiredString(watch, "name");
            std::string phoneUDID = requiredString(phone, "udid");
            std::string phoneName = requiredString(phone, "name");
            // The names are stored crosswise, so looking up a device gives its partner. A udid
            // that occurs in several pairs keeps the partner from the last pair read, because
            // assignment overwrites.
            names[watchUDID] = phoneName;
            names[phoneUDID] = watchName;
        }
        return names;
    } catch (const Malformed&) {
        return {};
    }
}

std::optional<std::vector<SimulatorRuntime>> Simulators::decodeRuntimes(const std::string& data) {
    auto document = parseObject(data);
    if (!document) {
        return std::nullopt;
    }
    try {
        std::vector<SimulatorRuntime> runtimes;
        // The document itself is the map of runtimes; its keys are not used, since each entry
        // carries its own identifier.
        for (const auto& [key, object] : document->items()) {
            if (!object.is_object()) {
                return std::nullopt;
            }
            SimulatorRuntime runtime;
            runtime.identifier = requiredString(object, "identifier");
            auto version = optionalString(object, "version");
            // An unknown or missing platform leaves the version alone as the name, and a missing
            // version leaves the platform alone. Either way no stray space is added.
            auto platform = platformName(optionalString(object, "platformIdentifier").value_or(""));
            std::string name = platform.value_or("");
            if (version) {
                name += (name.empty() ? "" : " ") + *version;
            }
            runtime.name = name;
            runtime.bytes = optionalInt64(object, "sizeBytes").value_or(0);
            runtime.lastUsed = parseISODate(optionalString(object, "lastUsedAt"));
            runtime.deletable = optionalBool(object, "deletable").value_or(false);
            runtimes.push_back(std::move(runtime));
        }
        return runtimes;
    } catch (const Malformed&) {
        return std::nullopt;
    }
}

bool Simulators::isAvailable() const {
    // The tool prints the selected developer folder. The status is not looked at: a call that
    // prints nothing gives no lines and counts as unavailable.
    auto lines = runProcessLines(xcodeSelect, {"-p"}, simulatorQueryLimit);
    if (lines.empty()) {
        return false;
    }
    // The folder of the standalone command line tools has no simctl, so a selected folder alone
    // does not prove that simulators can be listed.
    return isExecutableFile(lines.front() + "/usr/bin/simctl");
}

// A caller that must tell an unreadable list from an empty one needs listedDevices instead.
std::vector<SimulatorDevice> Simulators::devices() const {
    return listedDevices().value_or(std::vector<SimulatorDevice>{});
}

std::vector<SimulatorRuntime> Simulators::runtimes() const {
    return listedRuntimes().value_or(std::vector<SimulatorRuntime>{});
}

std::optional<std::vector<SimulatorDevice>> Simulators::listedDevices() const {
    if (!isAvailable()) {
        return std::vector<SimulatorDevice>{};
    }
    // Pairings are an extra: when this call fails or does not decode, the map is empty and the
    // devices are still listed, only without partners.
    auto pairs =
        pairedNames(runProcess(xcrun, {"simctl", "list", "pairs", "-j"}, simulatorQueryLimit).output);
    // The exit status is not checked. A run that printed nothing fails to parse, which gives the
    // absent result below.
    auto devices =
        decodeDevices(runProcess(xcrun, {"simctl", "list", "devices", "-j"}, simulatorQueryLimit).output);
    if (!devices) {
        return std::nullopt;
    }
    // The stable sort keeps the decoded order among devices of equal size, such as those whose
    // size is missing and therefore 0.
    std::stable_sort(devices->begin(), devices->end(),
                     [](const auto& a, const auto& b) { return a.bytes > b.bytes; });
    for (auto& device : *devices) {
        auto found = pairs.find(device.udid);
        if (found != pairs.end()) {
            device.pairedWith = found->second;
        }
    }
    return devices;
}

std::optional<std::vector<SimulatorRuntime>> Simulators::listedRuntimes() const {
    if (!isAvailable()) {
        return std::vector<SimulatorRuntime>{};
    }
    // As with devices, a failed run shows itself through output that does not decode, not through
    // its status.
    auto runtimes =
        decodeRuntimes(runProcess(xcrun, {"simctl", "runtime", "list", "-j"}, simulatorQueryLimit).output);
    if (!runtimes) {
        return std::nullopt;
    }
    std::stable_sort(runtimes->begin(), runtimes->end(),
                     [](const auto& a, const auto& b) { return a.bytes > b.bytes; });
    return runtimes;
}

void Simulators::deleteDevices(const std::vector<std::string>& udids) const {
    std::vector<std::string> refused;
    // A failure does not stop the loop: if the second of three deletions fails, the third is still
    // tried and the error names only the second. A tool that cannot start or outlives its limit
    // gives -1 and so counts as refused too. An empty list runs nothing and throws nothing.
    for (const auto& udid : udids) {
        if (runProcess(xcrun, {"simctl", "delete", udid}, changeLimit).status != 0) {
            refused.push_back(udid);
        }
    }
    if (!refused.empty()) {
        throw SimulatorError(std::move(refused));
    }
}

void Simulators::deleteRuntime(const std::string& identifier) const {
    // A timeout also lands here, because runProcess reports it as -1.
    if (runProcess(xcrun, {"simctl", "runtime", "delete", identifier}, changeLimit).status != 0) {
        throw SimulatorError();
    }
}

void Simulators::shutdownAll() const {
    // Still waits for the tool to end or reach its limit, although the result is dropped.
    runProcess(xcrun, {"simctl", "shutdown", "all"}, changeLimit);
}

std::set<std::string> Simulators::currentSDKVersions() const {
    std::set<std::string> versions;
    for (const auto& sdk : sdkTable) {
        // One call per platform, run one after another, so the query limit applies to each of them
        // and slow calls add up.
        auto result = runProcess(xcrun, {"--sdk", sdk.name, "--show-sdk-version"}, simulatorQueryLimit);
        // A platform without an installed SDK makes the call fail; it is skipped so that the
        // others are still reported.
        if (result.status != 0) {
            continue;
        }
        // The line end must go before the platform word is added: "18.4" with its newline becomes
        // "iOS 18.4", which runtimeNameParts can split and compare with a runtime's name.
        auto version = trimmingWhitespaceAndNewlines(Wrenbase::replacingInvalidUTF8(result.output));
        if (!version.empty()) {
            versions.insert(std::string(sdk.platform) + " " + version);
        }
    }
    return versions;
}

} // namespace WrenbaseDirect
