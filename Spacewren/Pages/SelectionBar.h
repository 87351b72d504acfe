#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

namespace Spacewren {

class AccentButton;
class BarNote;
class PixelDots;

// The foot row of the pages that remove ticked candidates: the note, the dots while the model works, and
// the main button in the page's accent.
class SelectionBar : public QWidget {
    Q_OBJECT

  public:
    SelectionBar(std::uint32_t hex, std::function<void()> onAction, QWidget* parent = nullptr);

    void setNote(const QString& note);
    void setWorking(bool working);
    void setAction(const QString& title, bool enabled);

    BarNote* note() const { return note_; }
    PixelDots* dots() const { return dots_; }
    AccentButton* button() const { return button_; }

  private:
    BarNote* note_;
    PixelDots* dots_;
    AccentButton* button_;
};

} // namespace Spacewren
