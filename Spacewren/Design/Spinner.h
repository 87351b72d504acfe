#pragma once

#include <QTimer>
#include <QWidget>

namespace Spacewren {

// A small indeterminate progress spinner: an arc that turns while shown (standing still with reduced motion).
class Spinner : public QWidget {
    Q_OBJECT

  public:
    explicit Spinner(double size = 12, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    double size_;
    int step_ = 0;
    QTimer timer_;
};

} // namespace Spacewren
