#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace Spacewren {

// One line of the cleanup report.
struct ItemReport {
    enum class Outcome {
        left, // not removed; `reason` says why
        deleted,
        trashed,
    };

    std::string id;   // the candidate's id
    std::string path; // the path of the candidate's url
    std::int64_t bytes = 0;
    Outcome outcome = Outcome::left;
    QString reason; // only for `left`

    bool operator==(const ItemReport&) const = default;
};

} // namespace Spacewren
