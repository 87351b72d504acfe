/*
 * Turns three desktop calls into the single `activated` signal of the SingleInstance: Activate and
 * Open send an empty page, ActivateAction the page named by its first parameter. Files to open and
 * platform data are ignored.
 */
#include "Spacewren/Services/ApplicationBusAdaptor.h"

#include "Spacewren/Services/SingleInstance.h"

#include <QDBusVariant>

namespace Spacewren {

ApplicationBusAdaptor::ApplicationBusAdaptor(SingleInstance* instance)
    : QDBusAbstractAdaptor(instance), instance_(instance) {}

void ApplicationBusAdaptor::Activate(const QVariantMap&) {
    emit instance_->activated(QString());
}

void ApplicationBusAdaptor::Open(const QStringList&, const QVariantMap&) {
    emit instance_->activated(QString());
}

void ApplicationBusAdaptor::ActivateAction(const QString& name, const QVariantList& parameter,
                                           const QVariantMap&) {
    QString page;
    if (name == QLatin1String("page") && !parameter.isEmpty()) {
        QVariant value = parameter.first();
        // A value wrapped in a QDBusVariant must be unwrapped first, since toString() on the
        // wrapper yields an empty string.
        if (value.canConvert<QDBusVariant>()) {
            value = value.value<QDBusVariant>().variant();
        }
        page = value.toString();
    }
    emit instance_->activated(page);
}

} // namespace Spacewren
