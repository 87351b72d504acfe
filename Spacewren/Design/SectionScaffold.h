#pragma once

#include "Spacewren/Services/AppSection.h"

#include "Spacewren/Design/ElidedLabel.h"

#include <QLabel>
#include <QString>
#include <QWidget>

#include <optional>

namespace Spacewren {

class PixelGlyph;

// The frame of a section page: the section's glyph beside its title (or a large headline with the title as a
// small label above it), description and optional detail line; a hairline; the page's content; and, when the
// page has one, a bar strip along the bottom under a second hairline.
class SectionScaffold : public QWidget {
    Q_OBJECT

  public:
    // `bar` null: the page has no bar strip. The scaffold takes ownership of both views.
    SectionScaffold(AppSection section, std::optional<QString> headline, double headlineValue,
                    std::optional<QString> detail, bool scanning, int burst, QWidget* content, QWidget* bar,
                    QWidget* parent = nullptr);

    void setHeadline(std::optional<QString> headline, double headlineValue);
    void setDetail(std::optional<QString> detail);
    void setScanning(bool scanning);
    void setBurst(int burst);

    PixelGlyph* glyph() const { return glyph_; }
    QLabel* smallTitle() const { return smallTitle_; }
    ElidedLabel* bigText() const { return bigText_; }
    QLabel* description() const { return description_; }
    ElidedLabel* detailLabel() const { return detail_; }
    QWidget* content() const { return content_; }
    // Absent without a bar.
    QWidget* barStrip() const { return barStrip_; }
    double headlineValue() const { return headlineValue_; }

  private:
    AppSection section_;
    double headlineValue_ = 0;
    PixelGlyph* glyph_ = nullptr;
    QLabel* smallTitle_ = nullptr;
    ElidedLabel* bigText_ = nullptr;
    QLabel* description_ = nullptr;
    ElidedLabel* detail_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* barStrip_ = nullptr;
};

// A short, quiet note for the bar strip: at most two lines.
class BarNote : public QLabel {
    Q_OBJECT

  public:
    explicit BarNote(const QString& text, QWidget* parent = nullptr);
};

} // namespace Spacewren
