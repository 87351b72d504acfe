#include "Spacewren/Design/ApplicationIcon.h"

#include <QString>

namespace Spacewren {

QIcon applicationIcon() {
    Q_INIT_RESOURCE(ApplicationIcon);
    return QIcon(QStringLiteral(":/spacewren/app.spacewren.Spacewren.svg"));
}

} // namespace Spacewren
