#pragma once

#include <QString>

#include <functional>

class QAbstractButton;
class QWidget;

namespace Spacewren {

// The main button of an onboarding page: blue accent when `accent`, else the neutral pill. Return presses it
// (the flow's shortcut finds it as the footer's default button).
QAbstractButton* makePrimaryButton(const QString& title, bool accent, std::function<void()> action,
                                   QWidget* parent = nullptr);

} // namespace Spacewren
