/*
 * Builds a clickable row from child widgets and keeps its second line in step with three inputs:
 * caption, measuring flag and size. The button paints nothing itself; the background, glyph tile
 * and labels do the drawing, and those set transparent to the mouse let clicks through to the row.
 * The setters store their value and call `refresh`, the one place that chooses between text and
 * dots. Only the burst goes straight to the glyph, as it has no part in the second line.
 */
#include "Spacewren/Shell/ActionRow.h"

#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/Mnemonic.h"
#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Design/RowBackground.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Shell/ShellParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace Spacewren {

namespace {

// The glyph centred on a rounded tint of the accent.
class GlyphTile : public QWidget {
  public:
    // The layout makes the tile the parent of `glyph`, which is then deleted along with it.
    GlyphTile(std::uint32_t hex, QWidget* glyph) : hex_(hex) {
        setFixedSize(34, 34);
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(glyph, 0, Qt::AlignCenter);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(hexColor(hex_), 0.12));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }

  private:
    std::uint32_t hex_;
};

} // namespace

// A caption wins over everything, even while measuring; the dots win over a size already known.
ActionRow::SecondLine ActionRow::secondLineFor(bool hasCaption, bool measuring) {
    if (hasCaption) {
        return SecondLine::caption;
    }
    return measuring ? SecondLine::dots : SecondLine::size;
}

QString ActionRow::sizeText(std::optional<std::int64_t> bytes) {
    if (!bytes) {
        return QStringLiteral("—");
    }
    return ShellParts::sizeText(*bytes);
}

ActionRow::ActionRow(AppSection section, std::optional<std::int64_t> bytes, bool measuring, int burst,
                     std::optional<QString> caption, QWidget* trailing, std::function<void()> onOpen,
                     QWidget* parent)
    : QAbstractButton(parent), section_(section), bytes_(bytes), measuring_(measuring),
      caption_(std::move(caption)), trailing_(trailing), onOpen_(std::move(onOpen)) {
    // The title shows its "&" as written and takes no Alt key.
    setText(Mnemonic::escaped(title(section)));
    // Set apart from the button's text, in which "&" is escaped, so assistive tools get the plain
    // title.
    setAccessibleName(title(section));
    setCursor(Qt::PointingHandCursor);
    // A button's roles would make the labels inside draw in the button text colour.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
    setFixedHeight(46);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The hover background covers the whole row and holds its content; clicks on it reach the row.
    background_ = new RowBackground(9, 0.05, 0.15, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background_);
    auto* layout = new QHBoxLayout(background_);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(11);

    const std::uint32_t accent = sectionHex(section);
    glyph_ =
        new PixelGlyph(std::string(Spacewren::icon(section)), accent, 13, 1.8, 0.6, measuring, burst, false);
    glyph_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    layout->addWidget(new GlyphTile(accent, glyph_), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    // This stretch and the one at the end share the spare height, which keeps the title and
    // whichever second line shows centred in the row.
    texts->addStretch(1);
    auto* heading = styledLabel(title(section), systemFont(13), Theme::text());
    heading->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    texts->addWidget(heading);
    line_ = new ElidedLabel(QString(), systemFont(11.5), Theme::textTertiary());
    line_->setNumericTransition(true);
    line_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    dots_ = new PixelDots(hexColor(accent));
    dots_->setFixedHeight(14);
    dots_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    texts->addWidget(line_);
    texts->addWidget(dots_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    texts->addStretch(1);
    layout->addLayout(texts, 1);
    // Unlike the labels, the trailing control is not made transparent to the mouse, so it can take
    // its own clicks. The layout gives it a parent inside the row, so it goes when the row goes.
    // Null simply leaves the place out.
    if (trailing_ != nullptr) {
        layout->addWidget(trailing_, 0, Qt::AlignVCenter);
    }

    connect(this, &QAbstractButton::clicked, this, [this] {
        // An empty `std::function` throws when called, so a row made without an action ignores the
        // click.
        if (onOpen_) {
            onOpen_();
        }
    });
    // Comes last because it uses both `line_` and `dots_`, and it hides one of them before the row
    // is first shown.
    refresh();
}

void ActionRow::setBytes(std::optional<std::int64_t> bytes) {
    bytes_ = bytes;
    refresh();
}

void ActionRow::setMeasuring(bool measuring) {
    measuring_ = measuring;
    // The glyph scans even when a caption hides the measuring state from the second line.
    glyph_->setScanning(measuring);
    refresh();
}

void ActionRow::setBurst(int burst) {
    glyph_->setBurst(burst);
}

void ActionRow::setCaption(std::optional<QString> caption) {
    caption_ = std::move(caption);
    refresh();
}

QString ActionRow::secondLineText() const {
    // The hidden line still holds a size or "—" while the dots show, so its text must not be
    // reported then.
    return secondLine() == SecondLine::dots ? QString() : line_->text();
}

void ActionRow::refresh() {
    const SecondLine shown = secondLine();
    line_->setVisible(shown != SecondLine::dots);
    dots_->setVisible(shown == SecondLine::dots);
    // Only sizes roll; a caption is simply replaced.
    line_->setNumericTransition(shown == SecondLine::size);
    // The caption is dereferenced only when `secondLine` chose it, which it does only if there is
    // one. Under the dots the line still gets the size text, though it stays hidden.
    line_->setText(shown == SecondLine::caption ? *caption_ : sizeText(bytes_));
}

QSize ActionRow::sizeHint() const {
    // The height repeats the fixed 46 set in the constructor; the two must change together. The
    // width is only a wish, as the row expands sideways.
    return {324, 46};
}

} // namespace Spacewren
