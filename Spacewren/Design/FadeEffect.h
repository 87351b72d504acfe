#pragma once

#include <QGraphicsOpacityEffect>

namespace Spacewren {

// An opacity effect that steps aside while its widget is fully opaque. Qt draws a widget through a fully
// opaque effect by opening a second painter on the device whenever a child has an effect of its own, which
// paints nothing and fills the console with warnings; below full opacity it draws as it should.
class FadeEffect : public QGraphicsOpacityEffect {
    Q_OBJECT

  public:
    explicit FadeEffect(QObject* parent = nullptr);
};

} // namespace Spacewren
