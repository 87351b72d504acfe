/*
 * Finds the UDisks2 block device that holds a folder and collects its label, drive model and SMART
 * state. `find` fetches the whole object tree in one blocking call, gets the folder's device
 * number from `stat` and its device file from the mount table, and passes all three to
 * `fromObjects`. That part works on the tree alone, without the bus: it picks the block object,
 * follows encrypted devices to their backing device and reads the drive's properties. Facts the
 * service does not give stay unset rather than false or empty.
 */
#include "Spacewren/Desktop/UDisksDrive.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace Spacewren {

namespace {

const QString udisksService = QStringLiteral("org.freedesktop.UDisks2");
const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString driveInterface = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString ataInterface = QStringLiteral("org.freedesktop.UDisks2.Drive.Ata");
const QString nvmeInterface = QStringLiteral("org.freedesktop.UDisks2.NVMe.Controller");

// The device file the mount table names for the mount holding `folder` (the longest mount point above it).
std::string mountSource(const std::filesystem::path& mountinfo, const std::filesystem::path& folder) {
    std::error_code error;
    // Links are resolved because the table lists real mount points. On an error the path is empty,
    // and then only the root mount matches.
    const std::string path = std::filesystem::weakly_canonical(folder, error).native();
    std::ifstream table(mountinfo);
    std::string line, best, source;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point, options, field, type, from;
        if (!(fields >> id >> parent >> device >> root >> point >> options)) {
            continue;
        }
        // A varying number of optional fields follows the mount options; a lone "-" ends them, and
        // the type and source come after it.
        while (fields >> field && field != "-") {
        }
        if (field != "-" || !(fields >> type >> from)) {
            continue;
        }
        // The slash check keeps "/mnt/data" from claiming "/mnt/database", which shares its first
        // characters but lies elsewhere.
        const bool holds =
            path == point || point == "/" ||
            (path.starts_with(point) && path.size() > point.size() && path[point.size()] == '/');
        // The longest point wins: for "/home/a", "/home" beats "/". On equal length the later line
        // wins, because a later mount on the same point covers the earlier one.
        if (holds && point.size() >= best.size()) {
            best = point;
            source = from;
        }
    }
    return source;
}

std::string text(const QVariant& value) {
    if (value.typeId() == QMetaType::QByteArray) {
        QByteArray bytes = value.toByteArray();
        // Device paths come as zero-terminated byte strings.
        if (bytes.endsWith('\0')) {
            bytes.chop(1);
        }
        return bytes.toStdString();
    }
    return value.toString().toStdString();
}

// A property that is missing or not a boolean gives no value, so "unknown" stays apart from
// "false".
std::optional<bool> flag(const QVariantMap& properties, const char* name) {
    const auto it = properties.find(QString::fromLatin1(name));
    if (it == properties.end() || it->typeId() != QMetaType::Bool) {
        return std::nullopt;
    }
    return it->toBool();
}

// A missing property reads as 0, which callers must treat as "not given".
quint64 number(const QVariantMap& properties, const char* name) {
    return properties.value(QString::fromLatin1(name)).toULongLong();
}

std::optional<WrenbaseDirect::DriveSmart> smartOf(const UDisksDrive::Interfaces& drive) {
    if (const auto nvme = drive.find(nvmeInterface); nvme != drive.end()) {
        if (number(*nvme, "SmartUpdated") == 0) {
            return std::nullopt; // never read
        }
        // An empty list here means the data was read and holds no warnings, unlike the absent
        // result above.
        std::vector<std::string> warnings;
        for (const QString& warning : nvme->value(QStringLiteral("SmartCriticalWarning")).toStringList()) {
            warnings.push_back(warning.toStdString());
        }
        return WrenbaseDirect::DriveSmart{std::nullopt, std::nullopt, std::nullopt, std::move(warnings)};
    }
    if (const auto ata = drive.find(ataInterface); ata != drive.end()) {
        WrenbaseDirect::DriveSmart smart{flag(*ata, "SmartSupported"), flag(*ata, "SmartEnabled"),
                                         std::nullopt, std::nullopt};
        // Without a read there is no verdict yet, so `failing` stays unset instead of taking over
        // the property's value.
        if (number(*ata, "SmartUpdated") != 0) {
            smart.failing = flag(*ata, "SmartFailing");
        }
        return smart;
    }
    return std::nullopt;
}

} // namespace

void UDisksDrive::registerTypes() {
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<Objects>();
}

std::optional<UDisksDrive> UDisksDrive::fromObjects(const Objects& objects, quint64 device,
                                                    const std::string& deviceFile) {
    std::optional<QDBusObjectPath> found;
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        const auto block = it->find(blockInterface);
        if (block == it->end()) {
            continue;
        }
        // Zero stands for an unknown number; without this check it would match a block object that
        // has no DeviceNumber.
        const bool byNumber = device != 0 && number(*block, "DeviceNumber") == device;
        const bool byFile =
            !deviceFile.empty() && (text(block->value(QStringLiteral("Device"))) == deviceFile ||
                                    text(block->value(QStringLiteral("PreferredDevice"))) == deviceFile);
        if (byNumber || byFile) {
            found = it.key();
            // A match by number ends the search. A match by file is only kept for now, so a later
            // object with the right number still replaces it.
            if (byNumber) {
                break;
            }
        }
    }
    if (!found) {
        return std::nullopt;
    }
    UDisksDrive result;
    const QVariantMap mounted = objects.value(*found).value(blockInterface);
    // The label is taken from the mounted device itself, before any step to a backing device,
    // whose label would be that of the encrypted container.
    if (const std::string label = text(mounted.value(QStringLiteral("IdLabel"))); !label.empty()) {
        result.label = label;
    }
    // An unlocked encrypted device has no drive of its own: its backing device has.
    QVariantMap block = mounted;
    // For an unlocked device the first round finds the drive path "/", UDisks2's way of saying
    // none, and moves to the backing device; the second reads that one's drive. The limit ends the
    // walk even if backing devices refer to each other. Without a drive the result still carries
    // the label.
    for (int hops = 0; hops < 4; ++hops) {
        const auto drive = block.value(QStringLiteral("Drive")).value<QDBusObjectPath>();
        if (!drive.path().isEmpty() && drive.path() != QStringLiteral("/")) {
            const Interfaces interfaces = objects.value(drive);
            if (const std::string model =
                    text(interfaces.value(driveInterface).value(QStringLiteral("Model")));
                !model.empty()) {
                result.model = model;
            }
            result.smart = smartOf(interfaces);
            break;
        }
        const auto backing = block.value(QStringLiteral("CryptoBackingDevice")).value<QDBusObjectPath>();
        if (backing.path().isEmpty() || backing.path() == QStringLiteral("/") || !objects.contains(backing)) {
            break;
        }
        block = objects.value(backing).value(blockInterface);
    }
    return result;
}

std::optional<UDisksDrive> UDisksDrive::find(const QDBusConnection& bus, const std::filesystem::path& folder,
                                             const std::filesystem::path& mountinfo) {
    if (!bus.isConnected()) {
        return std::nullopt;
    }
    registerTypes();
    QDBusMessage call = QDBusMessage::createMethodCall(
        udisksService, QStringLiteral("/org/freedesktop/UDisks2"),
        QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("GetManagedObjects"));
    const QDBusMessage reply = QDBusConnection(bus).call(call, QDBus::Block, 10'000);
    // The tree is a nested container, which QtDBus delivers still packed as a QDBusArgument; an
    // error, a timeout or another shape ends here.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
        reply.arguments().front().userType() != qMetaTypeId<QDBusArgument>()) {
        return std::nullopt;
    }
    const Objects objects = qdbus_cast<Objects>(reply.arguments().front().value<QDBusArgument>());
    struct stat status {};
    // If `stat` fails the number is 0 and only the device file can match. Btrfs also needs the
    // file, as its `st_dev` is not that of a block device.
    const quint64 device = ::stat(folder.c_str(), &status) == 0 ? static_cast<quint64>(status.st_dev) : 0;
    return fromObjects(objects, device, mountSource(mountinfo, folder));
}

} // namespace Spacewren
