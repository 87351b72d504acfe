#pragma once

#include <QWidget>

namespace Spacewren {

// The application's icon beside its name.
class BrandLabel : public QWidget {
    Q_OBJECT

  public:
    BrandLabel(double iconSize, double fontSize, double spacing, QWidget* parent = nullptr);
};

} // namespace Spacewren
