#pragma once

#include <QAccessible>
#include <QStringList>

#include <vector>

class QWidget;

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
        bool disabledChanged = false;
    };
    static const std::vector<Event>& events();
    // The tick changes told of `object`'s row `child` (-1: the object itself).
    static int tickChanges(QObject* object, int child = -1);
    // The changes told of whether `object`'s row `child` (-1: the object itself) can be used.
    static int availabilityChanges(QObject* object, int child = -1);
    // The changes of its name (a text's new words) told of `object`.
    static int nameChanges(QObject* object);

    // What a reader misses under `root`, as it is painted now (one line each):
    // - the painted texts carrying a figure (a digit) that no interface of the view painting them, of a
    //   view around it or of a row of a list around it names, describes or gives as value;
    static QStringList unheardFigures(QWidget* root);
    // The painted texts under `root` carrying a figure, heard or not.
    static QStringList paintedFigures(QWidget* root);
    // - the buttons a reader is told nothing or the wrong thing of their state: a checkable button read as
    //   a plain push button, a check box, radio button or tab whose state is not the one shown.
    static QStringList untoldStates(QWidget* root);

  private:
    static void record(QAccessibleEvent* event);
    QAccessible::UpdateHandler previous_ = nullptr;
};

} // namespace TestSupport
