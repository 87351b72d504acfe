#pragma once

#include <QString>

#include <functional>

namespace Spacewren {

// One line of the overview's health list: which check, how good the finding is, a sentence, and what clicking
// the line does (nothing when there is nothing to do).
struct HealthCheck {
    enum class State { ok, warn, fail };

    QString id; // "access", "space", "smart" or "backup"
    QString title;
    State state = State::ok;
    QString detail;
    std::function<void()> action;
};

} // namespace Spacewren
