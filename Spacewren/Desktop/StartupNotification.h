#pragma once

#include <QByteArray>

namespace Spacewren::StartupNotification {

// Tells an X11 desktop that the launch with the startup id `id` is complete (the startup-notification
// "remove" message), so the launcher stops showing it as starting. A launch that hands over to the running
// application shows no window of its own, so the running one does this for it. False where the platform is
// not X11 or `id` is empty.
bool complete(const QByteArray& id);

} // namespace Spacewren::StartupNotification
