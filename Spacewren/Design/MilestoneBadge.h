#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>

namespace Spacewren {

class PixelGlyph;
class PixelMeter;

// The symbol of a freed-bytes milestone: a leaf below 10 GB, up to a trophy from 1 TB.
std::string milestoneSymbol(std::int64_t milestone);
// A milestone amount as the system's decimal byte-count text ("1 GB", "250 GB", "1 TB").
QString milestoneText(std::int64_t bytes);

// One milestone: its glyph, amount and, until it is reached, a meter of the way there; a check mark once the
// lifetime total has reached it.
class MilestoneBadge : public QWidget {
    Q_OBJECT

  public:
    MilestoneBadge(std::int64_t milestone, std::int64_t total, QWidget* parent = nullptr);

    bool isReached() const { return total_ >= milestone_; }
    PixelGlyph* glyph() const { return glyph_; }
    // Absent once reached.
    PixelMeter* meter() const { return meter_; }

  private:
    std::int64_t milestone_;
    std::int64_t total_;
    PixelGlyph* glyph_ = nullptr;
    PixelMeter* meter_ = nullptr;
};

} // namespace Spacewren
