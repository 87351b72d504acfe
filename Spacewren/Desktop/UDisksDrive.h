#pragma once

#include "WrenbaseDirect/DriveSmart.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <filesystem>
#include <optional>
#include <string>

namespace Spacewren {

// What the system's disk service (UDisks2 on the system bus) knows of the block device holding a folder and
// of its drive.
struct UDisksDrive {
    std::optional<std::string> label; // the file system's label
    std::optional<std::string> model; // the drive's model
    std::optional<WrenbaseDirect::DriveSmart> smart;

    bool operator==(const UDisksDrive&) const = default;

    // The service's object tree as its object manager hands it out: interfaces and their properties by
    // object path.
    using Interfaces = QMap<QString, QVariantMap>;
    using Objects = QMap<QDBusObjectPath, Interfaces>;

    // Asks the service on `bus` for the device holding `folder` (its device number, else the device the
    // mount table names for it). Blocks for the call; absent when the service is not there or knows no such
    // device. Call it off the main thread.
    static std::optional<UDisksDrive> find(const QDBusConnection& bus, const std::filesystem::path& folder,
                                           const std::filesystem::path& mountinfo = "/proc/self/mountinfo");

    // The drive facts of the block device numbered `device` (or whose device file is `deviceFile`) in
    // `objects`; a dm-crypt device is followed to the device backing it.
    static std::optional<UDisksDrive> fromObjects(const Objects& objects, quint64 device,
                                                  const std::string& deviceFile);

    // Registers the object tree's types with the bus layer; done by find, needed by those that serve it.
    static void registerTypes();
};

} // namespace Spacewren

Q_DECLARE_METATYPE(Spacewren::UDisksDrive::Interfaces)
Q_DECLARE_METATYPE(Spacewren::UDisksDrive::Objects)
