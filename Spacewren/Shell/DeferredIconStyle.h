#pragma once

#include <QProxyStyle>

namespace Spacewren {

// The application's style: its base style unchanged, except that the menu bar's overflow arrow is read from
// the toolkit's images when it is first drawn rather than when the menu bar is made. Reading that image makes
// the toolkit load every image format plugin (JPEG's library too) before the first window is drawn; the arrow
// shows only when the menus do not fit.
class DeferredIconStyle : public QProxyStyle {
  public:
    explicit DeferredIconStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace Spacewren
