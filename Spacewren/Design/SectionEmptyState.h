#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class QAbstractButton;
class QLabel;

namespace Spacewren {

class PixelGlyph;

// A page with nothing to list: a centred glyph that scans while the caller says a scan runs, and one line.
class SectionEmptyState : public QWidget {
    Q_OBJECT

  public:
    SectionEmptyState(const std::string& symbol, std::uint32_t hex, const QString& text, bool scanning,
                      QWidget* parent = nullptr);
    PixelGlyph* glyph() const { return glyph_; }
    QLabel* label() const { return label_; }

  private:
    PixelGlyph* glyph_;
    QLabel* label_;
};

// The centred request for Full Disk Access, with one accent button (also the Return key) that calls
// `onGrant`.
class AccessRequiredState : public QWidget {
    Q_OBJECT

  public:
    AccessRequiredState(std::uint32_t hex, const QString& text, std::function<void()> onGrant,
                        QWidget* parent = nullptr);
    QAbstractButton* grantButton() const { return button_; }

  private:
    QAbstractButton* button_;
};

// A glyph drawn at 0.9 opacity: the standing states show their symbol slightly muted.
PixelGlyph* mutedGlyph(const std::string& symbol, std::uint32_t hex, int grid, double cell, double gap,
                       bool scanning);

} // namespace Spacewren
