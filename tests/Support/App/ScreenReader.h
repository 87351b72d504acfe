#pragma once

#include <QAccessible>

#include <vector>

namespace TestSupport {

// Qt's accessibility switched on as a screen reader on the desktop switches it on: interfaces are built and
// events sent from the moment views are made. The events are recorded here instead of leaving the process.
class ScreenReader {
  public:
    ScreenReader();
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    struct Event {
        QObject* object = nullptr; // for a row without an object of its own: its list
        int child = -1;            // the row within its list, else -1
        QAccessible::Event type{};
        bool checkedChanged = false;
    };
    static const std::vector<Event>& events();
    // The tick changes told of `object`'s row `child` (-1: the object itself).
    static int tickChanges(QObject* object, int child = -1);

  private:
    static void record(QAccessibleEvent* event);
    QAccessible::UpdateHandler previous_ = nullptr;
};

} // namespace TestSupport
