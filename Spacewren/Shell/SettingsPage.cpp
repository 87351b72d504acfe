/*
 * Lays out one centred button whose click runs the callback given at construction; with an empty
 * callback the click does nothing.
 */
#include "Spacewren/Shell/SettingsPage.h"

#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Services/AppSettings.h"

#include <QVBoxLayout>

namespace Spacewren {

SettingsPage::SettingsPage(AppSettings& settings, std::function<void()> onShowSetup, QWidget* parent)
    : QWidget(parent), settings_(settings), onShowSetup_(std::move(onShowSetup)) {
    auto* layout = new QVBoxLayout(this);
    auto* setup = new PillButton(tr("Show Welcome…"));
    connect(setup, &QAbstractButton::clicked, this, [this] {
        if (onShowSetup_) {
            onShowSetup_();
        }
    });
    layout->addWidget(setup, 0, Qt::AlignCenter);
}

} // namespace Spacewren
