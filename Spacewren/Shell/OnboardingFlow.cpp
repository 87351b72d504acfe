/*
 * Shows a sequence of titled steps in one widget and moves through them with a single Continue
 * button. Each click runs advance(), which finds the current step in the caller's list and either
 * sets step_ to its successor and lets showStep() change the title, or calls the finishing
 * callback. The list, not the enum, decides which steps appear and in what order.
 */
#include "Spacewren/Shell/OnboardingFlow.h"

#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Services/AppSettings.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace Spacewren {

OnboardingFlow::OnboardingFlow(AppSettings& settings, std::vector<Step> steps, std::function<void()> onFinish,
                               Step start, QWidget* parent)
    : QWidget(parent), settings_(settings), steps_(std::move(steps)), onFinish_(std::move(onFinish)),
      step_(start), title_(styledLabel({}, systemFont(24, QFont::DemiBold), Theme::text())) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    title_->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(title_);
    layout->addStretch();
    auto* next = new AccentButton(tr("Continue"), 0x4F8FE8);
    connect(next, &QAbstractButton::clicked, this, &OnboardingFlow::advance);
    layout->addWidget(next, 0, Qt::AlignRight);
    showStep();
}

void OnboardingFlow::showStep() {
    switch (step_) {
    case Step::welcome:
        title_->setText(tr("Welcome to Spacewren"));
        break;
    case Step::safety:
        title_->setText(tr("Nothing is removed without you"));
        break;
    case Step::access:
        title_->setText(tr("Full Disk Access"));
        break;
    case Step::ready:
        title_->setText(tr("Ready"));
        break;
    }
}

void OnboardingFlow::advance() {
    auto at = std::find(steps_.begin(), steps_.end(), step_);
    // With the list welcome, access, ready, a click on access leads to ready and a click on ready
    // finishes. If step_ is not in the list, or the list is empty, the first click finishes too.
    if (at != steps_.end() && std::next(at) != steps_.end()) {
        step_ = *std::next(at);
        showStep();
    } else if (onFinish_) {
        onFinish_();
    }
}

} // namespace Spacewren
