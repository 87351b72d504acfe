/*
 * Turns calls on the application's bus interface into the `activated` signal of `SingleInstance`,
 * passing the platform data along; an empty page means no particular section.
 */
#include "Spacewren/Desktop/ApplicationBusAdaptor.h"

#include "Spacewren/Desktop/SingleInstance.h"

#include <QDBusVariant>

namespace Spacewren {

ApplicationBusAdaptor::ApplicationBusAdaptor(SingleInstance* instance)
    : QDBusAbstractAdaptor(instance), instance_(instance) {}

void ApplicationBusAdaptor::Activate(const QVariantMap& platformData) {
    emit instance_->activated(QString(), platformData);
}

void ApplicationBusAdaptor::Open(const QStringList&, const QVariantMap& platformData) {
    emit instance_->activated(QString(), platformData);
}

void ApplicationBusAdaptor::ActivateAction(const QString& name, const QVariantList& parameter,
                                           const QVariantMap& platformData) {
    QString page;
    if (name == QLatin1String("page") && !parameter.isEmpty()) {
        QVariant value = parameter.first();
        // Parameters can arrive wrapped in a D-Bus variant, which must be opened before `toString`
        // can read the text.
        if (value.canConvert<QDBusVariant>()) {
            value = value.value<QDBusVariant>().variant();
        }
        page = value.toString();
    }
    emit instance_->activated(page, platformData);
}

} // namespace Spacewren
