#pragma once

#include "Spacewren/Design/Transition.h"
#include "Spacewren/Services/AppSection.h"

#include "Wrenbase/Rules/Suggestion.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

class QHBoxLayout;
class QLabel;

namespace Spacewren {

class AccentButton;
class AppModel;
class ElidedLabel;
class PixelDots;
class PixelGlyph;

// The overview's card that says in one line what the last scan suggests, with one button that acts on it.
class RecommendationCard : public QWidget {
    Q_OBJECT

  public:
    // What sits at the card's trailing end.
    enum class Slot { none, dots, perform, grantAccess, rescan };

    // Everything the card shows, derived from the model's state.
    struct Look {
        bool isInformational = false;
        AppSection accentSection = AppSection::junk;
        std::uint32_t accent = 0;
        std::string glyphSymbol;
        QString eyebrow;
        QString headline;
        QString detail;
        Slot slot = Slot::none;
        QString buttonTitle;
    };

    // `scanStopped`: the last scan ended before its results; the card then gives no verdict.
    static Look look(bool isScanning, bool isWorking, bool hasScanned, bool scanStopped,
                     const std::optional<Wrenbase::Suggestion>& suggestion, bool anyUnreadable);

    explicit RecommendationCard(AppModel& model, QWidget* parent = nullptr);

    const Look& currentLook() const { return look_; }
    PixelGlyph* glyph() const { return glyph_; }
    QLabel* eyebrowLabel() const { return eyebrow_; }
    ElidedLabel* headlineLabel() const { return headline_; }
    QLabel* detailLabel() const { return detail_; }
    PixelDots* dots() const { return dots_; }
    // The button now shown; null without one.
    AccentButton* button() const { return button_; }

  signals:
    // Another button took the trailing end (or none did).
    void buttonChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void refresh();

    AppModel& model_;
    Look look_;
    // The accent of the wash as it changes over 0.3 s.
    std::uint32_t washFrom_ = 0;
    Transition wash_{this, 1, [this](double) { update(); }};
    PixelGlyph* glyph_ = nullptr;
    QLabel* eyebrow_ = nullptr;
    ElidedLabel* headline_ = nullptr;
    QLabel* detail_ = nullptr;
    PixelDots* dots_ = nullptr;
    QWidget* dotsBox_ = nullptr;
    AccentButton* button_ = nullptr;
    QHBoxLayout* slotRow_ = nullptr;
};

} // namespace Spacewren
