#pragma once

#include "Spacewren/Services/AppSection.h"

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace Spacewren {

class PixelGlyph;

// The page state after a scan that stopped before it produced results: the section's glyph, a line and
// "Rescan", which is inactive while the model works. The page passes the model's working flag through
// `setWorking` and the model's scan start as `onRescan`.
class ScanStoppedState : public QWidget {
    Q_OBJECT

  public:
    ScanStoppedState(AppSection section, bool isWorking, std::function<void()> onRescan,
                     QWidget* parent = nullptr);

    void setWorking(bool working);
    QAbstractButton* rescanButton() const { return button_; }
    PixelGlyph* glyph() const { return glyph_; }

  private:
    PixelGlyph* glyph_;
    QAbstractButton* button_;
};

} // namespace Spacewren
