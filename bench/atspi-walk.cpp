// A screen reader's walk of an application over the accessibility bus, timed: every object's role, name,
// state, place and children, asked one question at a time as a reader asks them.
// Usage: atspi-walk <bus address> <rounds>   prints one line per round: objects, seconds, ms per object.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Times how fast an application answers accessibility questions over D-Bus. main() connects to the
// given bus, asks the registry until an application is listed and its root object reports
// children, then has Walker go through that tree depth first, once per round. Each question is a
// blocking call made after the last one was answered, so a round's time is the sum of its round
// trips. One unanswered question ends the program with status 1.
constexpr int timeoutMs = 60'000;

// The (bus name, object path) pairs of an answer that lists accessible objects.
std::vector<std::pair<QString, QString>> references(const QDBusMessage& reply) {
    std::vector<std::pair<QString, QString>> found;
    if (reply.arguments().isEmpty()) {
        return found;
    }
    // An array of structures arrives still marshalled, so it has to be read field by field, in the
    // order it was packed: name, then path.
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

struct Walker {
    QDBusConnection bus;
    QString app;
    int objects = 0;

    // Error replies and timeouts both come back as nullopt, so callers need only one test for a
    // failed question.
    std::optional<QDBusMessage> ask(const QString& path, const QString& interface, const QString& method,
                                    const QVariantList& arguments = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(app, path, interface, method);
        call.setArguments(arguments);
        QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            return std::nullopt;
        }
        return reply;
    }

    // Get wraps its answer in a D-Bus variant, hence the two steps of unwrapping: first the
    // QDBusVariant, then the value inside it.
    std::optional<QVariant> property(const QString& path, const QString& name) {
        auto reply = ask(path, "org.freedesktop.DBus.Properties", "Get",
                         {QStringLiteral("org.a11y.atspi.Accessible"), name});
        if (!reply || reply->arguments().isEmpty()) {
            return std::nullopt;
        }
        return reply->arguments().at(0).value<QDBusVariant>().variant();
    }

    // Stops at the first failure, and the false passes up through every level. An object with 3
    // children costs 9 calls: four about itself, two for the count and list of children, and three
    // by index.
    bool walk(const QString& path) {
        const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
        if (!ask(path, accessible, "GetRoleName") || !property(path, "Name") ||
            !ask(path, accessible, "GetState") || !ask(path, accessible, "GetIndexInParent")) {
            return false;
        }
        const auto count = property(path, "ChildCount");
        const auto children = ask(path, accessible, "GetChildren");
        if (!count || !children) {
            return false;
        }
        ++objects;
        for (int i = 0; i < count->toInt(); ++i) {
            // The answer is dropped because only its round trip matters here; the recursion below
            // takes its paths from the GetChildren list.
            if (!ask(path, accessible, "GetChildAtIndex", {i})) {
                return false;
            }
        }
        for (const auto& child : references(*children)) {
            if (!walk(child.second)) {
                return false;
            }
        }
        return true;
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: atspi-walk <bus address> <rounds>\n");
        return 2;
    }
    const int rounds = std::atoi(argv[2]);
    // The application's name starts empty, which makes the waiting loop below run its body at
    // least once.
    Walker walker{QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), "a11y"), {}};
    if (!walker.bus.isConnected()) {
        std::fprintf(stderr, "atspi-walk: no bus at %s\n", argv[1]);
        return 1;
    }
    // The application once it is on the bus with its window.
    for (int tries = 0;
         walker.app.isEmpty() ||
         walker.property("/org/a11y/atspi/accessible/root", "ChildCount").value_or(0).toInt() == 0;
         ++tries) {
        // Tries 0 to 600 go through, so the waiting alone lasts about 60 seconds (601 sleeps of
        // 100 ms) before giving up.
        if (tries > 600) {
            std::fprintf(stderr, "atspi-walk: the application never came onto the bus\n");
            return 1;
        }
        QThread::msleep(100);
        QDBusMessage call =
            QDBusMessage::createMethodCall("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                                           "org.a11y.atspi.Accessible", "GetChildren");
        const QDBusMessage reply = walker.bus.call(call, QDBus::Block, timeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            // The registry names each application by its bus name.
            if (const auto found = references(reply); !found.empty()) {
                // The first application listed is taken. It is looked up again on each try until
                // its root has children.
                walker.app = found.front().first;
            }
        }
    }
    for (int round = 0; round < rounds; ++round) {
        walker.objects = 0;
        QElapsedTimer timer;
        timer.start();
        if (!walker.walk("/org/a11y/atspi/accessible/root")) {
            std::fprintf(stderr, "atspi-walk: a question went unanswered\n");
            return 1;
        }
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        // A walk that succeeded has counted at least the root, so the divisor is never zero. For
        // example, 500 objects in 0.25 seconds print 0.50 ms per object.
        std::printf("objects %d seconds %.3f ms/object %.2f\n", walker.objects, seconds,
                    seconds * 1000 / walker.objects);
        // Lets a reader at the other end of a pipe see each round as it ends.
        std::fflush(stdout);
    }
    return 0;
}
