/*
 * Finds the docker client, asks it how much disk space its data takes and has it prune one part at
 * a time. A caller gets a client from find, which stores the path it accepted; usage runs the
 * client's report and hands the text to parseUsage, which reads it row by row with parseSize. No
 * result is kept, so each call of usage starts a new process and waits for it. A bad row costs
 * only itself, while a failed run makes the whole report absent.
 */
#include "WrenbaseDirect/DockerCLI.h"

#include "Platform/ToolPaths.h"
#include "Wrenbase/Removal/ReplacingInvalidUTF8.h"
#include "WrenbaseDirect/ExecutableFile.h"
#include "WrenbaseDirect/RunProcess.h"
#include "WrenbaseDirect/TextSplitting.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace WrenbaseDirect {

namespace {

// Both limits are in seconds; pruning deletes data and can take far longer than a report.
constexpr double usageLimit = 20;
constexpr double pruneLimit = 300;

struct TypeName {
    const char* type;
    DockerUsage::Part part;
};

// The names are compared exactly, letter case included, with the "Type" field of a row.
constexpr std::array<TypeName, 4> typeTable = {{
    {"Build Cache", DockerUsage::Part::buildCache},
    {"Images", DockerUsage::Part::images},
    {"Containers", DockerUsage::Part::containers},
    {"Local Volumes", DockerUsage::Part::volumes},
}};

struct Unit {
    const char* name;
    double factor;
};

// Names are in lower case because parseSize lowers the unit before comparing. The steps are powers
// of 1000, so "1kB" is 1000 bytes, not 1024.
constexpr std::array<Unit, 6> unitTable = {{
    {"b", 1},
    {"kb", 1e3},
    {"mb", 1e6},
    {"gb", 1e9},
    {"tb", 1e12},
    {"pb", 1e15},
}};

// Digits with at most one point, at least one digit.
std::optional<double> decimalNumber(const std::string& text) {
    // parseSize passes only digits and points, so whatever is not a point counts as a digit.
    // "1.2.3" fails on its points and "." on its missing digit.
    int points = 0;
    int digits = 0;
    for (char c : text) {
        if (c == '.') {
            ++points;
        } else {
            ++digits;
        }
    }
    if (points > 1 || digits == 0) {
        return std::nullopt;
    }
    double value = 0;
    auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::vector<std::string> DockerCLI::locations(const std::filesystem::path& home) {
    return {"/opt/homebrew/bin/docker", "/usr/local/bin/docker", (home / ".orbstack/bin/docker").native(),
            "/Applications/Docker.app/Contents/Resources/bin/docker", Platform::ToolPaths::containerTool};
}

std::optional<DockerCLI> DockerCLI::find(const std::filesystem::path& home) {
    for (const auto& path : locations(home)) {
        if (isExecutableFile(path)) {
            return DockerCLI{path};
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> DockerCLI::parseSize(const std::string& text) {
    // "2.2GB (50%)" is cut to "2.2GB"; without a space the whole text is kept.
    std::string word = text.substr(0, text.find(' '));
    std::size_t numberEnd = 0;
    while (numberEnd < word.size() &&
           ((word[numberEnd] >= '0' && word[numberEnd] <= '9') || word[numberEnd] == '.')) {
        ++numberEnd;
    }
    std::string unit = word.substr(numberEnd);
    std::transform(unit.begin(), unit.end(), unit.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto found =
        std::find_if(unitTable.begin(), unitTable.end(), [&](const Unit& u) { return unit == u.name; });
    // A bare number such as "0" has an empty unit and is refused here, while "0B" gives 0. A
    // leading minus sign ends up in the unit and fails too.
    if (found == unitTable.end()) {
        return std::nullopt;
    }
    auto number = decimalNumber(word.substr(0, numberEnd));
    if (!number) {
        return std::nullopt;
    }
    // "1.5kB" gives 1.5 * 1000 = 1500. Rounding comes before the cast, which would otherwise cut a
    // product lying just below a whole number down by one byte.
    double bytes = std::round(*number * found->factor);
    // Beyond the signed 64-bit range the row cannot be stored; it is dropped like an unreadable size.
    if (!(bytes < 9.2233720368547758e18)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(bytes);
}

DockerUsage DockerCLI::parseUsage(const std::string& data) {
    DockerUsage usage;
    for (const auto& line : splitDropping(Wrenbase::replacingInvalidUTF8(data), '\n')) {
        // The JSON reader stops at a NUL and keeps what came before it: such a row is damaged.
        if (line.find('\0') != std::string::npos) {
            continue;
        }
        // The false argument turns exceptions off: bad JSON gives a discarded value, tested next.
        auto row = nlohmann::json::parse(line, nullptr, false);
        if (row.is_discarded() || !row.is_object()) {
            continue;
        }
        auto field = [&](const char* key) -> std::optional<std::string> {
            auto found = row.find(key);
            if (found == row.end() || !found->is_string()) {
                return std::nullopt;
            }
            return found->get<std::string>();
        };
        auto type = field("Type");
        auto size = field("Size");
        auto reclaimable = field("Reclaimable");
        if (!type || !size || !reclaimable) {
            continue;
        }
        auto known = std::find_if(typeTable.begin(), typeTable.end(),
                                  [&](const TypeName& entry) { return *type == entry.type; });
        if (known == typeTable.end()) {
            continue;
        }
        auto sizeBytes = parseSize(*size);
        auto reclaimableBytes = parseSize(*reclaimable);
        if (!sizeBytes || !reclaimableBytes) {
            continue;
        }
        // Capping keeps the rule that reclaimable never exceeds size: 1.5kB with 2kB reclaimable
        // is stored as 1500 and 1500. A later row of the same type replaces an earlier one.
        usage.lines[known->part] = DockerUsage::Line{*sizeBytes, std::min(*reclaimableBytes, *sizeBytes)};
    }
    return usage;
}

std::optional<DockerUsage> DockerCLI::usage() const {
    auto result = runProcess(executable, {"system", "df", "--format", "{{json .}}"}, usageLimit);
    if (result.status != 0) {
        return std::nullopt;
    }
    return parseUsage(result.output);
}

bool DockerCLI::prune(DockerUsage::Part part) const {
    std::vector<std::string> arguments;
    switch (part) {
    case DockerUsage::Part::buildCache:
        // --force skips the confirmation question, which nobody could answer here.
        arguments = {"builder", "prune", "--all", "--force"};
        break;
    case DockerUsage::Part::images:
        arguments = {"image", "prune", "--all", "--force"};
        break;
    case DockerUsage::Part::containers:
        arguments = {"container", "prune", "--force"};
        break;
    // Returns before any process starts; canPrune must give the same answer for this part.
    case DockerUsage::Part::volumes:
        return false;
    }
    return runProcess(executable, arguments, pruneLimit).status == 0;
}

} // namespace WrenbaseDirect
