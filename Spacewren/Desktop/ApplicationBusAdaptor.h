#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace Spacewren {

class SingleInstance;

// The desktop's application interface on the bus: "Activate" brings the window forward, "ActivateAction"
// with "page" and a section name does so on that section, "Open" is taken as "Activate" (the application
// opens no files).
class ApplicationBusAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

  public:
    explicit ApplicationBusAdaptor(SingleInstance* instance);

  public slots:
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QVariantMap& platformData);
    void ActivateAction(const QString& name, const QVariantList& parameter, const QVariantMap& platformData);

  private:
    SingleInstance* instance_;
};

} // namespace Spacewren
