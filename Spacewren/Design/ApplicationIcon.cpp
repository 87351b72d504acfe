#include "Spacewren/Design/ApplicationIcon.h"

#include "Spacewren/Design/ApplicationIconEngine.h"

#include <QString>

// The resource's registration function lives in the global namespace.
static void registerApplicationIcon() {
    Q_INIT_RESOURCE(ApplicationIcon);
}

namespace Spacewren {

QIcon applicationIcon() {
    registerApplicationIcon();
    return QIcon(new ApplicationIconEngine(QStringLiteral(":/spacewren/app.spacewren.Spacewren.svg")));
}

} // namespace Spacewren
