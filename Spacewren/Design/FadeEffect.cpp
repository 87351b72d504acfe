/*
 * Switches itself on below full opacity, checking once at construction because `opacityChanged`
 * reports only later changes.
 */
#include "Spacewren/Design/FadeEffect.h"

namespace Spacewren {

FadeEffect::FadeEffect(QObject* parent) : QGraphicsOpacityEffect(parent) {
    connect(this, &QGraphicsOpacityEffect::opacityChanged, this,
            [this](qreal opacity) { setEnabled(opacity < 1.0); });
    setEnabled(this->opacity() < 1.0);
}

} // namespace Spacewren
