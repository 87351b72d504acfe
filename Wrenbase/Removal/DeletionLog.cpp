/*
 * Turns deletion log entries into tab-separated lines and back, and leaves locking, rotation and
 * the writing itself to RotatingLog. On the way out, append joins the encoded lines into one
 * block. On the way in, recent reads the tails of both generations, parseInto splits them at LF,
 * and parseLine turns each line into an entry or drops it. Escaping holds the two directions
 * together: a TAB or LF inside an escaped field is written as a backslash pair, so a raw TAB parts
 * fields and a raw LF ends a line.
 */
#include "Wrenbase/Removal/DeletionLog.h"

#include "Wrenbase/Removal/ReplacingInvalidUTF8.h"
#include "Wrenbase/Removal/RotatingLog.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fmt/format.h>
#include <limits>

namespace Wrenbase {

namespace {

using namespace std::chrono;

// ISO 8601 internet date and time in UTC, whole seconds, zone letter Z: 2025-03-14T09:26:53Z.
std::string formatDate(Date date) {
    // Rounds down, not towards zero, so times before 1970 stay right: half a second before the
    // epoch becomes second -1, which is day -1 at 23:59:59.
    auto secondsSinceEpoch = floor<seconds>(date);
    auto day = floor<days>(secondsSinceEpoch);
    year_month_day ymd(day);
    hh_mm_ss<seconds> time(secondsSinceEpoch - day);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(ymd.year()),
                       static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                       time.hours().count(), time.minutes().count(), time.seconds().count());
}

// The caller must make sure that at + count lies within the text; parseDate does so by checking
// the length first. A sign or a space fails, as only the digits 0 to 9 pass.
bool readDigits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// The strict reverse of formatDate: exactly that shape, no fractional seconds, no zone other than Z.
std::optional<Date> parseDate(std::string_view text) {
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z') {
        return std::nullopt;
    }
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!readDigits(text, 0, 4, y) || !readDigits(text, 5, 2, mo) || !readDigits(text, 8, 2, d) ||
        !readDigits(text, 11, 2, h) || !readDigits(text, 14, 2, mi) || !readDigits(text, 17, 2, s)) {
        return std::nullopt;
    }
    year_month_day ymd{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    // Digits alone don't make a date: ok() turns down 2025-02-30, and a leap second written as :60
    // is refused too.
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59) {
        return std::nullopt;
    }
    // Years up to 9999 pass the check but not all of them fit a date: clamp rather than wrap.
    std::int64_t day = sys_days(ymd).time_since_epoch().count();
    // Seconds since 1970 built from the day number: 1970-01-02T00:00:01Z is day 1, so 1 * 86400 +
    // 1 = 86401.
    return Platform::clockDate(day * 86400 + h * 3600 + mi * 60 + s);
}

} // namespace

// The backslash itself has to be escaped as well. Otherwise a name that really holds a backslash
// followed by the letter t would come back from unescape with a TAB in it.
std::string DeletionLog::escape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (char c : field) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

namespace {

// A decimal signed 64-bit integer with an optional leading sign and nothing else.
std::optional<std::int64_t> parseByteCount(std::string_view text) {
    bool negative = false;
    // The sign is taken off by hand because from_chars reads no sign into an unsigned number. For
    // the same reason a second sign, as in "+-5", makes the parse fail.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Stopping early counts as failure, so "12x" is refused instead of being read as 12. A number
    // too large for 64 bits sets the error.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    if (negative) {
        // The negative range reaches one further than the positive one, so a magnitude of 2^63 is
        // allowed here but not below. Subtracting from 0 in unsigned arithmetic avoids the signed
        // overflow that negating this value would cause.
        if (magnitude > std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(0 - magnitude);
    }
    if (magnitude > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(magnitude);
}

std::optional<DeletionLogEntry> parseLine(std::string_view line) {
    std::string_view fields[7];
    std::size_t count = 0;
    // Splits at no more than six TABs, so the seventh field takes the rest of the line, further
    // TABs included.
    while (count < 6) {
        auto tab = line.find('\t');
        if (tab == std::string_view::npos) {
            break;
        }
        fields[count++] = line.substr(0, tab);
        line.remove_prefix(tab + 1);
    }
    fields[count++] = line;
    // Four TABs give the five required fields: date, mode, bytes, status and path. The trash path
    // and the reason may be missing.
    if (count < 5) {
        return std::nullopt;
    }
    auto date = parseDate(fields[0]);
    if (!date) {
        return std::nullopt;
    }
    auto bytes = parseByteCount(fields[2]);
    if (!bytes || *bytes < 0 || *bytes > DeletionLog::maximumBytes) {
        return std::nullopt;
    }
    DeletionLogEntry entry;
    entry.date = *date;
    // Paths keep their bytes as the file system has them, UTF-8 or not: put back and the purge find the item
    // by them. The other fields are text.
    entry.mode = LogMode(replacingInvalidUTF8(fields[1]));
    entry.bytes = *bytes;
    entry.status = LogStatus(replacingInvalidUTF8(fields[3]));
    entry.path = DeletionLog::unescape(fields[4]);
    // An empty sixth field is what encodeLine writes for a reason without a trash path, so it
    // reads as absent and not as an empty path.
    if (count >= 6 && !fields[5].empty()) {
        entry.trashPath = DeletionLog::unescape(fields[5]);
    }
    if (count == 7) {
        entry.reason = replacingInvalidUTF8(DeletionLog::unescape(fields[6]));
    }
    return entry;
}

// Each file is decoded and split on its own, so a last line that a crash left without its LF can never be
// glued to the first line of the next file.
void parseInto(std::vector<DeletionLogEntry>& entries, const std::string& bytes) {
    std::string_view rest(bytes);
    while (!rest.empty()) {
        auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without LF needs its own case: npos + 1 wraps to 0, which would remove
        // nothing and keep the loop running forever.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.empty()) {
            continue;
        }
        if (auto entry = parseLine(line)) {
            entries.push_back(std::move(*entry));
        }
    }
}

} // namespace

std::string DeletionLog::encodeLine(const DeletionLogEntry& entry) {
    std::string line = formatDate(entry.date);
    line += '\t';
    line += entry.mode.rawValue;
    line += '\t';
    line += std::to_string(entry.bytes);
    line += '\t';
    line += entry.status.rawValue;
    line += '\t';
    line += escape(entry.path);
    // Fields are known by position alone. An entry with a reason but no trash path therefore still
    // gets the sixth field, left empty, so that the reason lands in the seventh.
    if (entry.trashPath || entry.reason) {
        line += '\t';
        if (entry.trashPath) {
            line += escape(*entry.trashPath);
        }
    }
    if (entry.reason) {
        line += '\t';
        line += escape(*entry.reason);
    }
    line += '\n';
    return line;
}

std::string DeletionLog::unescape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        // A lone backslash at the very end has nothing to pair with and is kept as it stands.
        if (c != '\\' || i + 1 == field.size()) {
            out += c;
            continue;
        }
        char next = field[i + 1];
        switch (next) {
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            // An unknown pair is kept whole, backslash included, so no byte of the field is lost.
            out += c;
            out += next;
        }
        // Steps over the second character of the pair. Two backslashes followed by t thus give one
        // backslash and the letter t, since the second backslash can't start a pair of its own.
        ++i;
    }
    return out;
}

RotatingLog DeletionLog::file() const {
    return RotatingLog{fileURL, olderGenerationURL(), rotationSize, 0600, "the deletion log", {}};
}

int DeletionLog::openLocked() const {
    return file().openLocked();
}

void DeletionLog::append(const std::vector<DeletionLogEntry>& entries) const {
    std::string text;
    // The whole batch is encoded first and handed over in a single call, which is what lets it be
    // written, or taken back, as one block.
    for (const auto& entry : entries) {
        text += encodeLine(entry);
    }
    file().append(text);
}

std::string DeletionLog::readTail(const std::filesystem::path& url, std::size_t maxBytes) {
    return RotatingLog::readTail(url, maxBytes);
}

std::vector<DeletionLogEntry> DeletionLog::recent(std::int64_t limit) const {
    if (limit <= 0) {
        return {};
    }
    constexpr std::int64_t bytesPerEntry = 256;
    // 256 bytes per entry is an estimate, not a bound on a line's length. Small limits still read
    // a generous window: a limit of 10 gives 2048 * 256 = 524288 bytes from each file. A limit
    // whose product would overflow asks for the largest possible size instead.
    std::int64_t wanted = std::max<std::int64_t>(limit, 2048);
    std::size_t window = wanted > std::numeric_limits<std::int64_t>::max() / bytesPerEntry
                             ? std::numeric_limits<std::size_t>::max()
                             : static_cast<std::size_t>(wanted * bytesPerEntry);

    std::vector<DeletionLogEntry> entries;
    // The older generation must go in first: the list then runs from oldest to newest, and the
    // backward walk below yields the newest first. Position in the files decides the order, not
    // the dates.
    parseInto(entries, readTail(olderGenerationURL(), window));
    parseInto(entries, readTail(fileURL, window));

    auto keep = static_cast<std::size_t>(std::min<std::int64_t>(limit, std::int64_t(entries.size())));
    std::vector<DeletionLogEntry> newest;
    newest.reserve(keep);
    for (auto it = entries.rbegin(); it != entries.rend() && newest.size() < keep; ++it) {
        newest.push_back(std::move(*it));
    }
    return newest;
}

} // namespace Wrenbase
