#pragma once

#include "Wrenbase/Date.h"

namespace WrenbaseDirect {

// The startup disk's health and the state of the backups.
struct HealthReport {
    enum class Smart {
        verified, // the disk reports "Verified"
        failing,  // the disk reports "Failing"
        unknown,  // anything else, or the status could not be read
    };

    // The Time Machine state: the date of the latest backup, not set up, or unknown.
    struct Backup {
        enum class Kind {
            last,     // set up; `date` is that of the latest backup snapshot
            notSetUp, // the utility works and lists no backup destination
            unknown,  // the state could not be read
        };

        Kind kind = Kind::unknown;
        Wrenbase::Date date{}; // meaningful for `last` only

        static Backup last(Wrenbase::Date date) { return {Kind::last, date}; }
        static Backup notSetUp() { return {Kind::notSetUp, {}}; }
        static Backup unknown() { return {Kind::unknown, {}}; }

        bool operator==(const Backup& other) const {
            return kind == other.kind && (kind != Kind::last || date == other.date);
        }
    };

    Smart smart = Smart::unknown;
    Backup backup;

    bool operator==(const HealthReport&) const = default;
};

} // namespace WrenbaseDirect
