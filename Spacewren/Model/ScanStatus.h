#pragma once

#include <QString>

#include <optional>

namespace Spacewren {

// What the application is doing now, as the header, the sidebar and the menu bar show it: busy with a title
// (already localised) and a path (as a rule a full path, sometimes plain text shown where a path would be),
// or idle.
struct ScanStatus {
    struct Busy {
        QString title;
        QString path;
        bool operator==(const Busy&) const = default;
    };

    std::optional<Busy> busy; // absent when idle

    static ScanStatus idle() { return {}; }
    static ScanStatus makeBusy(QString title, QString path) {
        return {Busy{std::move(title), std::move(path)}};
    }

    bool isIdle() const { return !busy.has_value(); }

    bool operator==(const ScanStatus&) const = default;
};

} // namespace Spacewren
