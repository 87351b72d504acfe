/*
 * Declares a widget that keeps the settings by reference, so they must outlive it, and its own
 * copy of the callback.
 */
#pragma once

#include <QWidget>

#include <functional>

namespace Spacewren {

class AppSettings;

// The settings page.
class SettingsPage : public QWidget {
    Q_OBJECT

  public:
    SettingsPage(AppSettings& settings, std::function<void()> onShowSetup, QWidget* parent = nullptr);

  private:
    AppSettings& settings_;
    std::function<void()> onShowSetup_;
};

} // namespace Spacewren
