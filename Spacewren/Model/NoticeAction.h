#pragma once

#include <QString>

#include <functional>

namespace Spacewren {

// The button beside the notice line: its label and what it does (run on the main thread).
struct NoticeAction {
    QString title;
    std::function<void()> run;
};

} // namespace Spacewren
