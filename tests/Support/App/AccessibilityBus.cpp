/*
 * Runs an application in a D-Bus session of its own on a test display, then reads and drives its
 * widgets through the AT-SPI accessibility bus. The constructor prepares a private home, starts a
 * shell script that launches the application and prints the bus address, connects to it and waits
 * for a window; a failure leaves its reason in unavailable_. Queries about widgets go through
 * ask(), which needs both bus_ and app_ and turns every failure into an empty optional. Mouse and
 * keyboard input goes to the AT-SPI registry instead. After listen(), events collect in log_,
 * where waitForEvent() searches them.
 */
#include "Support/App/AccessibilityBus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <filesystem>

namespace TestSupport {

namespace {

// Limits a single blocking call on the bus, and also how long waitForEvent() polls.
constexpr int answerMs = 60'000;
// A sanitizer build on two busy cores starts slowly.
constexpr int startMs = 180'000;
const QString root = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");

// Unpacks an array of (bus name, object path) pairs, the form in which AT-SPI refers to objects.
// The argument is a stream, so it must be read in exactly this nesting and order. A reply without
// arguments gives an empty list.
std::vector<std::pair<QString, QString>> references(const QDBusMessage& reply) {
    std::vector<std::pair<QString, QString>> found;
    if (reply.arguments().isEmpty()) {
        return found;
    }
    const auto argument = reply.arguments().at(0).value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString name;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> name >> path;
        argument.endStructure();
        found.emplace_back(name, path.path());
    }
    argument.endArray();
    return found;
}

// AT-SPI's state bits, as the bus sends them: two 32-bit words.
bool hasState(const QDBusMessage& reply, int bit) {
    if (reply.arguments().isEmpty()) {
        return false;
    }
    const auto argument = reply.arguments().at(0).value<QDBusArgument>();
    std::vector<quint32> words;
    argument.beginArray();
    while (!argument.atEnd()) {
        quint32 word = 0;
        argument >> word;
        words.push_back(word);
    }
    argument.endArray();
    // Bit 12 is in word 12 / 32 = 0 under the mask 1 << 12, while bit 40 would be in word 1 under
    // 1 << 8. A word that was not sent counts as unset.
    const auto index = static_cast<std::size_t>(bit / 32);
    return index < words.size() && (words[index] & (1u << (bit % 32))) != 0;
}

// These are positions in AT-SPI's state enumeration, not masks; hasState() turns them into a word
// and a mask.
constexpr int checkedState = 4;
constexpr int enabledState = 8;
constexpr int focusedState = 12;
constexpr int showingState = 25;

} // namespace

// The random connection name also names the temporary home, so parallel runs share neither a Qt
// connection nor files. Callers must look at unavailable_ afterwards, as the constructor reports
// failure only there.
AccessibilityBus::AccessibilityBus(const QString& executable, const QStringList& arguments,
                                   const QByteArray& demoSettings)
    : connectionName_(QStringLiteral("a11y-") + QUuid::createUuid().toString(QUuid::Id128)) {
    const QString sessionRun = QStandardPaths::findExecutable("dbus-run-session");
    const QString gdbus = QStandardPaths::findExecutable("gdbus");
    if (display_.name().isEmpty() || sessionRun.isEmpty() || gdbus.isEmpty() ||
        !std::filesystem::exists("/usr/share/dbus-1/services/org.a11y.Bus.service")) {
        unavailable_ = QStringLiteral("needs Xvfb, dbus-run-session, gdbus and at-spi2-core");
        // Set only for missing tools. The later failures leave it alone, so a machine that cannot
        // run these tests can be told from an application that did not start.
        skipped_ = true;
        return;
    }
    const QString home = QDir::temp().filePath(connectionName_);
    QDir().mkpath(home + "/runtime");
    // XDG_RUNTIME_DIR has to be accessible to its owner alone, and programs may refuse or complain
    // about one that is not.
    QFile::setPermissions(home + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Written before the session starts, so the file is already there when the application reads
    // its settings.
    if (!demoSettings.isEmpty()) {
        QDir().mkpath(home + "/config/spacewren");
        QFile file(home + "/config/spacewren/app.spacewren.Spacewren.demo.json");
        if (file.open(QIODevice::WriteOnly)) {
            file.write(demoSettings);
        }
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A platform chosen for the test process, such as offscreen, would be inherited and keep the
    // application off the X display. The session address goes too, so that nothing reaches the
    // desktop's own bus.
    env.remove("QT_QPA_PLATFORM");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.insert("DISPLAY", display_.name());
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_RUNTIME_DIR", home + "/runtime");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    env.insert("APP", executable);
    session_.setProcessEnvironment(env);
    // Prints the accessibility bus's address, then keeps the application until the test closes its input.
    const QString script = QStringLiteral(R"script(
        gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
          --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null || exit 95
        "$APP" "$@" >/dev/null 2>&1 & app=$!
        gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress \
          | sed "s/^('\(.*\)',)$/bus \1/"
        read -r _
        kill -TERM $app
        wait $app
    )script");
    // With bash -c, the word after the script becomes $0. The placeholder "session" takes that
    // place, so the application's first argument is not lost from "$@".
    session_.start(sessionRun, QStringList{"--", "bash", "-c", script, "session"} + arguments);
    // The second wait also ends when the process stops, so a script that exits early does not use
    // up the whole limit. The line read is then empty and the prefix check below reports it.
    if (!session_.waitForStarted(startMs) ||
        !QTest::qWaitFor([this] { return session_.canReadLine() || session_.state() != QProcess::Running; },
                         startMs)) {
        unavailable_ = QStringLiteral("the session never started");
        return;
    }
    const QString line = QString::fromUtf8(session_.readLine()).trimmed();
    if (!line.startsWith(QStringLiteral("bus "))) {
        unavailable_ = QStringLiteral("no accessibility bus: ") + line;
        return;
    }
    bus_ = QDBusConnection::connectToBus(line.mid(4), connectionName_);
    if (!bus_->isConnected()) {
        unavailable_ = QStringLiteral("cannot connect to ") + line.mid(4);
        return;
    }
    // The application once it is on the bus with its window.
    const bool came = QTest::qWaitFor(
        [this] {
            // The registry's root lists the applications on the bus as its children. An error or
            // an empty list only means not yet, so the wait tries again.
            QDBusMessage call =
                QDBusMessage::createMethodCall("org.a11y.atspi.Registry", root, accessible, "GetChildren");
            const QDBusMessage reply = bus_->call(call, QDBus::Block, answerMs);
            if (reply.type() != QDBusMessage::ReplyMessage) {
                return false;
            }
            const auto apps = references(reply);
            if (apps.empty()) {
                return false;
            }
            // The session is private, so the first entry is taken as the application under test.
            // It must be stored before property() is called, because ask() gives nothing while
            // app_ is empty. A child of the application's root is a top-level window.
            app_ = apps.front().first;
            const auto count = property(root, accessible, QStringLiteral("ChildCount"));
            return count && count->toInt() > 0;
        },
        startMs);
    if (!came) {
        unavailable_ = QStringLiteral("the application never came onto the accessibility bus");
    }
}

// Closing the input ends the script's read, so it terminates the application and waits for it;
// killing is the fallback when that takes too long. The directory goes last, as the running
// application may still use it.
AccessibilityBus::~AccessibilityBus() {
    if (bus_) {
        QDBusConnection::disconnectFromBus(connectionName_);
    }
    if (session_.state() != QProcess::NotRunning) {
        session_.closeWriteChannel();
        if (!session_.waitForFinished(startMs)) {
            session_.kill();
            session_.waitForFinished(30'000);
        }
    }
    QDir(QDir::temp().filePath(connectionName_)).removeRecursively();
}

// An error reply, a timeout and a missing connection all look the same to the caller: an empty
// optional. The call blocks, so it can take up to answerMs.
std::optional<QDBusMessage> AccessibilityBus::ask(const QString& path, const QString& interface,
                                                  const QString& method, const QVariantList& arguments) {
    if (!bus_ || app_.isEmpty()) {
        return std::nullopt;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(app_, path, interface, method);
    call.setArguments(arguments);
    QDBusMessage reply = bus_->call(call, QDBus::Block, answerMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return std::nullopt;
    }
    return reply;
}

std::optional<QVariant> AccessibilityBus::property(const QString& path, const QString& interface,
                                                   const QString& name) {
    auto reply = ask(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                     {interface, name});
    if (!reply || reply->arguments().isEmpty()) {
        return std::nullopt;
    }
    // Properties.Get wraps its value in a D-Bus variant, so the inner value is taken out here and
    // callers can convert it directly.
    return reply->arguments().at(0).value<QDBusVariant>().variant();
}

// Makes four separate calls, so the widget can change or vanish between them. If one fails there
// is no object at all, not a half-filled one.
std::optional<AccessibilityBus::Object> AccessibilityBus::object(const QString& path) {
    const auto role = ask(path, accessible, QStringLiteral("GetRoleName"));
    const auto name = property(path, accessible, QStringLiteral("Name"));
    const auto description = property(path, accessible, QStringLiteral("Description"));
    const auto state = ask(path, accessible, QStringLiteral("GetState"));
    if (!role || !name || !description || !state || role->arguments().isEmpty()) {
        return std::nullopt;
    }
    return Object{path,
                  role->arguments().at(0).toString(),
                  name->toString(),
                  description->toString(),
                  hasState(*state, checkedState),
                  hasState(*state, showingState),
                  hasState(*state, focusedState),
                  hasState(*state, enabledState)};
}

// Goes depth first and lists a parent before its children. An object that does not answer is left
// out with everything below it. The bus name in each child reference is ignored, since ask()
// always addresses app_.
void AccessibilityBus::walkFrom(const QString& path, std::vector<Object>& into) {
    auto found = object(path);
    if (!found) {
        return;
    }
    into.push_back(*found);
    if (const auto children = ask(path, accessible, QStringLiteral("GetChildren"))) {
        for (const auto& [name, child] : references(*children)) {
            walkFrom(child, into);
        }
    }
}

// An empty list can mean either no children or a failed call.
std::vector<QString> AccessibilityBus::children(const QString& path) {
    std::vector<QString> paths;
    if (const auto reply = ask(path, accessible, QStringLiteral("GetChildren"))) {
        for (const auto& [name, child] : references(*reply)) {
            paths.push_back(child);
        }
    }
    return paths;
}

std::vector<AccessibilityBus::Object> AccessibilityBus::walk() {
    std::vector<Object> all;
    walkFrom(root, all);
    return all;
}

std::vector<AccessibilityBus::Object> AccessibilityBus::walk(const QString& path) {
    std::vector<Object> all;
    walkFrom(path, all);
    return all;
}

// Walks the whole tree afresh on every try, so paths and states from an earlier try are not mixed
// in. When time runs out it still returns the last walk, even though holds() refused it.
std::vector<AccessibilityBus::Object>
AccessibilityBus::walkUntil(const std::function<bool(const std::vector<Object>&)>& holds) {
    std::vector<Object> last;
    // The caller's checks tell what never came.
    (void)QTest::qWaitFor(
        [&] {
            last = walk();
            return holds(last);
        },
        startMs);
    return last;
}

// AT-SPI runs actions by index, so the name is looked up first and the first match is used. True
// means that the call was answered; the result inside the reply is not looked at. An object
// without actions gives false.
bool AccessibilityBus::doAction(const QString& path, const QString& action) {
    const QString actions = QStringLiteral("org.a11y.atspi.Action");
    const auto count = property(path, actions, QStringLiteral("NActions"));
    for (int i = 0; count && i < count->toInt(); ++i) {
        const auto name = ask(path, actions, QStringLiteral("GetName"), {i});
        if (name && !name->arguments().isEmpty() && name->arguments().at(0).toString() == action) {
            const auto done = ask(path, actions, QStringLiteral("DoAction"), {i});
            return done.has_value();
        }
    }
    return false;
}

bool AccessibilityBus::grabFocus(const QString& path) {
    const auto done = ask(path, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GrabFocus"));
    // Unlike doAction(), this needs the answer itself to be true, not just a reply.
    return done && !done->arguments().isEmpty() && done->arguments().at(0).toBool();
}

bool AccessibilityBus::click(const QString& path) {
    // The extents on the screen (coordinate type 0): x, y, width, height.
    constexpr quint32 onScreen = 0;
    const auto extents =
        ask(path, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"), {onScreen});
    if (!extents || extents->arguments().isEmpty()) {
        return false;
    }
    const auto argument = extents->arguments().at(0).value<QDBusArgument>();
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    // A widget that is not laid out has no area to hit, so no event is sent.
    if (width <= 0 || height <= 0) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"),
        QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller"),
        QStringLiteral("org.a11y.atspi.DeviceEventController"), QStringLiteral("GenerateMouseEvent"));
    // Aims at the middle: x 100 and width 41 give 100 + 20 = 120. The event b1c is a press and
    // release of button 1, and it reaches whatever lies on top at that point, so a covered widget
    // is not the one clicked.
    call.setArguments({x + width / 2, y + height / 2, QStringLiteral("b1c")});
    return bus_->call(call, QDBus::Block, answerMs).type() == QDBusMessage::ReplyMessage;
}

// The key goes to whichever widget has the focus, so call grabFocus() first to choose one. True
// says that the registry took the request, not that the application has handled it.
bool AccessibilityBus::pressKey(quint32 keysym) {
    if (!bus_) {
        return false;
    }
    // The synthesis type KEY_SYM: a keysym, pressed and released.
    constexpr quint32 bySymbol = 3;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"),
        QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller"),
        QStringLiteral("org.a11y.atspi.DeviceEventController"), QStringLiteral("GenerateKeyboardEvent"));
    // The C++ types decide the D-Bus signature: a signed number, a string and an unsigned number.
    // Without the cast the keysym would go out unsigned and not fit the method.
    call.setArguments({static_cast<int>(keysym), QString(), bySymbol});
    return bus_->call(call, QDBus::Block, answerMs).type() == QDBusMessage::ReplyMessage;
}

std::optional<QString> AccessibilityBus::text(const QString& path) {
    // An end offset of -1 asks for the text up to its end.
    const auto reply = ask(path, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"), {0, -1});
    if (!reply || reply->arguments().isEmpty()) {
        return std::nullopt;
    }
    return reply->arguments().at(0).toString();
}

// An AT-SPI event carries a detail string, two numbers and a variant, and a message with fewer
// arguments is dropped. The signal's member name becomes the event's kind.
void AccessibilityEventLog::record(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 4) {
        return;
    }
    AccessibilityEvent event{message.path(),          message.member(),        arguments.at(0).toString(),
                             arguments.at(1).toInt(), arguments.at(2).toInt(), QString()};
    // The data: text, a number, or an object's reference (which is no text).
    const QVariant data = arguments.at(3).value<QDBusVariant>().variant();
    if (data.metaType() == QMetaType::fromType<QString>()) {
        event.text = data.toString();
        // Tells an event with empty text from one whose data was no text, as both leave text
        // empty.
        event.textData = true;
    }
    events.push_back(event);
}

// Subscribes to the signals before asking the registry for the events, so none sent in between is
// missed. The three signal kinds are always connected; the argument only decides what is
// registered. On failure, earlier subscriptions stay in place.
bool AccessibilityBus::listen(const QStringList& events) {
    if (!bus_) {
        return false;
    }
    for (const QString& kind :
         {QStringLiteral("StateChanged"), QStringLiteral("TextChanged"), QStringLiteral("PropertyChange")}) {
        // Empty service and path match any sender and object. The slot is found by its text at run
        // time, so its signature must stay in step with record().
        if (!bus_->connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), kind, &log_,
                           SLOT(record(QDBusMessage)))) {
            return false;
        }
    }
    for (const QString& event : events) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
        call.setArguments({event, QStringList(), QString()});
        if (bus_->call(call, QDBus::Block, answerMs).type() != QDBusMessage::ReplyMessage) {
            return false;
        }
    }
    return true;
}

std::optional<AccessibilityEvent>
AccessibilityBus::waitForEvent(const std::function<bool(const AccessibilityEvent&)>& matches,
                               std::size_t from) {
    std::optional<AccessibilityEvent> found;
    (void)QTest::qWaitFor(
        [&] {
            // The search restarts at from on each try because the log grows, and its iterators may
            // not survive that. An index past the end is cut back: 10 with 7 events starts at 7
            // and finds nothing yet. Events are not used up, so pass the log's earlier size to
            // skip old ones.
            const auto start = log_.events.begin() + std::ptrdiff_t(std::min(from, log_.events.size()));
            const auto at = std::find_if(start, log_.events.end(), matches);
            if (at != log_.events.end()) {
                found = *at;
            }
            return found.has_value();
        },
        answerMs);
    return found;
}

void AccessibilityBus::catchUp() {
    // The bus keeps one sender's messages in order: the answer comes after every event sent before it, and
    // those are handed over as the events are processed.
    (void)ask(root, accessible, QStringLiteral("GetRoleName"));
    QCoreApplication::processEvents();
}

QString AccessibilityBus::recordedEvents() const {
    QStringList lines;
    for (const AccessibilityEvent& event : log_.events) {
        // Each single arg() fills the lowest marker left, so the order of the calls matters: the
        // two numbers take %4 and %5, and the text takes %6.
        lines << QStringLiteral("%1 %2:%3 %4 %5 '%6'")
                     .arg(event.path, event.kind, event.detail)
                     .arg(event.detail1)
                     .arg(event.detail2)
                     .arg(event.text);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace TestSupport
