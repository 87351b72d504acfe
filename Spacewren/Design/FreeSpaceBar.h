#pragma once

#include "Spacewren/Design/CleanupReport.h"

#include <QWidget>

namespace Spacewren {

// The free space before and after a cleanup as a strip of three-cell columns: grey used space, the green
// space this cleanup freed, then the dim space that was already free.
class FreeSpaceBar : public QWidget {
    Q_OBJECT

  public:
    static constexpr double cellSize = 5;
    static constexpr double pitch = 6.5;

    explicit FreeSpaceBar(CleanupReport summary, QWidget* parent = nullptr);

    // How the columns of a strip `width` points wide are shared out.
    struct Columns {
        int count = 0;
        int used = 0;
        int freed = 0;
        bool operator==(const Columns&) const = default;
    };
    static Columns columns(const CleanupReport& summary, double width);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    CleanupReport summary_;
};

} // namespace Spacewren
