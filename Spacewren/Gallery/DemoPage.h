#pragma once

#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

namespace Spacewren {
class AppModel;
}

namespace Spacewren::Gallery {

// The page area of the main window at its default size.
inline constexpr int demoPageWidth = 851;
inline constexpr int demoPageHeight = 740;

// A page of the demo as the main window shows it at its default size: a demo engine with quick waits,
// in-memory settings and one model, scanned to the end first unless `scanned` is false. The returned view
// owns the model; `build` makes the page over it. `prepare`, when given, runs on the model before the page
// is built (select a section, set a notice, start a scan that stays running …).
struct DemoPageOptions {
    bool scanned = true;
    std::function<void(AppModel&)> prepare;
    // The view's size; a height of 0 takes the page's own height at that width.
    QSize size{demoPageWidth, demoPageHeight};
};

std::unique_ptr<QWidget> demoPage(const std::function<QWidget*(AppModel&)>& build,
                                  const DemoPageOptions& options = {});

// The model of a view made by `demoPage`.
AppModel& demoModel(QWidget& demoPageView);

} // namespace Spacewren::Gallery
