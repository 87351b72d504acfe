#pragma once

#include "Support/App/VirtualDisplay.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace TestSupport {

// One event of the accessibility bus as a reader receives it: its kind ("StateChanged", "TextChanged",
// "PropertyChange"), its detail ("checked", "insert", "accessible-value"), its two numbers and, when its data
// is text, the text.
struct AccessibilityEvent {
    QString path;
    QString kind;
    QString detail;
    int detail1 = 0;
    int detail2 = 0;
    QString text;
    bool textData = false; // its data is text (else a number or an object)
};

// Keeps the events of the bus as they arrive.
class AccessibilityEventLog : public QObject {
    Q_OBJECT

  public:
    std::vector<AccessibilityEvent> events;

  public slots:
    void record(const QDBusMessage& message);
};

// A screen reader on the desktop: the application started on a display of its own, in a D-Bus session of its
// own whose accessibility bus (at-spi2-core's) is switched on, and a client on that bus that asks it what a
// reader asks, one question at a time. Each question has a minute to be answered: the budget only tells a
// hang from an answer.
class AccessibilityBus {
  public:
    // One object as the bus tells it.
    struct Object {
        QString path;
        QString role; // the role's name ("push button", "check box", "combo box")
        QString name;
        QString description;
        bool checked = false;
        bool showing = false;
        bool focused = false;
        bool enabled = false;
    };

    // `demoSettings`: the demo's settings file (JSON as the settings store writes it), when given.
    AccessibilityBus(const QString& executable, const QStringList& arguments,
                     const QByteArray& demoSettings = {});
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // Why the session could not start (a missing tool skips the test); empty once the window is on the bus.
    const QString& unavailable() const { return unavailable_; }
    bool skipped() const { return skipped_; }

    // Every object of the application, depth first from its root.
    std::vector<Object> walk();
    // The object at `path` and every object under it, depth first, as a reader looks through it.
    std::vector<Object> walk(const QString& path);
    // The object at `path`, asked again now.
    std::optional<Object> object(const QString& path);
    // The paths of the object's children, asked now.
    std::vector<QString> children(const QString& path);
    // Runs the object's action named `action` ("Toggle", "Press"); false when it has none of that name.
    bool doAction(const QString& path, const QString& action);
    // Moves the keyboard focus to the object, as a reader's "focus this" does; false when it refuses.
    bool grabFocus(const QString& path);
    // Clicks the middle of the object with the first button, as the registry synthesises a click for a
    // reader: a window clicked into becomes the active one, with no window manager on the display too. False
    // when the object has no place on the screen or the registry does not answer.
    bool click(const QString& path);
    // Presses and releases the key of X keysym `keysym` on the display, as the registry synthesises a key
    // for a reader: it goes where the keyboard's focus is. False when the registry does not answer.
    bool pressKey(quint32 keysym);
    // Waits until `holds` is true of a fresh walk; the last walk.
    std::vector<Object> walkUntil(const std::function<bool(const std::vector<Object>&)>& holds);
    // The object's text (its Text interface, whole); none without one.
    std::optional<QString> text(const QString& path);

    // Has the application send the events a reader listens for, named as the registry names them
    // ("Object:StateChanged:", "Object:TextChanged:", "Object:PropertyChange:AccessibleValue"), and records
    // them from now on, as a reader's listeners do. False when the registry refuses.
    bool listen(const QStringList& events);
    // Waits for a recorded event that `matches`, from the `from`th on; the first that does, or none within
    // the budget.
    std::optional<AccessibilityEvent>
    waitForEvent(const std::function<bool(const AccessibilityEvent&)>& matches, std::size_t from = 0);
    // The events recorded so far, in the order they came.
    const std::vector<AccessibilityEvent>& events() const { return log_.events; }
    // Takes in every event the application sent before it answers a question asked now.
    void catchUp();
    // The events recorded so far, for a failure's message.
    QString recordedEvents() const;

  private:
    std::optional<QDBusMessage> ask(const QString& path, const QString& interface, const QString& method,
                                    const QVariantList& arguments = {});
    std::optional<QVariant> property(const QString& path, const QString& interface, const QString& name);
    void walkFrom(const QString& path, std::vector<Object>& into);

    VirtualDisplay display_;
    QProcess session_;
    QString connectionName_;
    std::optional<QDBusConnection> bus_;
    QString app_;
    QString unavailable_;
    bool skipped_ = false;
    AccessibilityEventLog log_;
};

} // namespace TestSupport
