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
    // Puts the bar's controls after the content's in the Tab order, as the page reads; call after the page
    // placed controls of its content anew.
    void keepBarLast();
    // Gives the keyboard focus to the page's heading, which is no Tab stop: where the keyboard stays when the
    // page has no control left. False while the heading is hidden.
    bool focusHeading();

    PixelGlyph* glyph() const { return glyph_; }
    QLabel* smallTitle() const { return smallTitle_; }
    ElidedLabel* bigText() const { return bigText_; }
    QLabel* description() const { return description_; }
    ElidedLabel* detailLabel() const { return detail_; }
    QWidget* content() const { return content_; }
    // Absent without a bar.
    QWidget* barStrip() const { return barStrip_; }
    double headlineValue() const { return headlineValue_; }

  protected:
    // A control of the page disabled under the keyboard (an action's button as its work starts) hands the
    // focus on to the page's first control, else its heading, rather than to the sidebar.
    bool focusNextPrevChild(bool next) override;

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

// A short, quiet note for the bar strip: at most two lines. It asks for its one-line width and gives way
// when squeezed: it wraps at word boundaries onto a second line and ends that line with an ellipsis when the
// rest does not fit, so it never runs under its neighbours nor ends mid-word.
class BarNote : public QLabel {
    Q_OBJECT

  public:
    explicit BarNote(const QString& text, QWidget* parent = nullptr);

    static constexpr int maximumLines = 2;

    // The lines `text` is drawn in at `width` in `font`: at most `maximumLines`, the last one elided when the
    // text needs more.
    static QStringList lines(const QString& text, const QFont& font, int width);
    // The lines as drawn at the current width.
    QStringList shownLines() const { return lines(text(), font(), contentsRect().width()); }
    // Whether the note is cut short at the current width; it then shows whole in a tooltip.
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace Spacewren
