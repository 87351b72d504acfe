#include "Spacewren/Services/FirstFrame.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>
#include <vector>

namespace Spacewren::FirstFrame {

namespace {

struct Gate {
    bool held = false;
    // Which hold a time limit belongs to: a later hold gets its own.
    int holds = 0;
    std::vector<std::function<void()>> waiting;
};

Gate& gate() {
    static Gate shared;
    return shared;
}

} // namespace

void hold() {
    Gate& g = gate();
    g.held = true;
    const int hold = ++g.holds;
    QTimer::singleShot(holdLimitMs, QCoreApplication::instance(), [hold] {
        if (gate().holds == hold) {
            drawn();
        }
    });
}

void drawn() {
    Gate& g = gate();
    g.held = false;
    // Work may hand in more work; it runs at once now.
    for (auto& work : std::exchange(g.waiting, {})) {
        work();
    }
}

void whenDrawn(std::function<void()> work) {
    Gate& g = gate();
    if (g.held) {
        g.waiting.push_back(std::move(work));
    } else {
        work();
    }
}

bool isHeld() {
    return gate().held;
}

} // namespace Spacewren::FirstFrame
