#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace Spacewren {

class OnboardingFooter;

// The frame of every onboarding page: eyebrow, title and message at the top, the page's own content, and the
// footer pushed to the bottom of the card.
class StepLayout : public QWidget {
    Q_OBJECT

  public:
    // Takes ownership of `footer` and `content` (which may be null).
    StepLayout(const QString& eyebrow, const QString& title, const QString& message, OnboardingFooter* footer,
               QWidget* content, QWidget* parent = nullptr);

    OnboardingFooter* footer() const { return footer_; }
    // Replaces the footer (a page whose buttons change with its state); the old one is deleted.
    void setFooter(OnboardingFooter* footer);
    // Places the page's content (for pages that build it after the frame).
    void setContent(QWidget* content);
    QLabel* titleLabel() const { return title_; }

  private:
    OnboardingFooter* footer_;
    QLabel* title_;
    QVBoxLayout* contentSlot_;
    QVBoxLayout* footerSlot_;
};

} // namespace Spacewren
