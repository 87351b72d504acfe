#pragma once

#include "Spacewren/Model/HealthCheck.h"

#include <QAbstractButton>
#include <QWidget>

#include <vector>

class QHBoxLayout;

namespace Spacewren {

// One health check as a small capsule: a dot in the state's colour and the title; a click runs the check's
// action, and its detail is the help text.
class HealthItem : public QAbstractButton {
    Q_OBJECT

  public:
    explicit HealthItem(HealthCheck check, QWidget* parent = nullptr);

    const HealthCheck& check() const { return check_; }
    QColor dotColor() const;
    QColor titleColor() const;
    // Whether the capsule is filled (a warning or a failure).
    bool isFilled() const { return check_.state != HealthCheck::State::ok; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    HealthCheck check_;
};

// The overview's row of health checks, in the order given.
class HealthRow : public QWidget {
    Q_OBJECT

  public:
    explicit HealthRow(std::vector<HealthCheck> checks, QWidget* parent = nullptr);

    void setChecks(std::vector<HealthCheck> checks);
    std::vector<HealthItem*> items() const { return items_; }

  private:
    QHBoxLayout* row_;
    std::vector<HealthItem*> items_;
};

} // namespace Spacewren
