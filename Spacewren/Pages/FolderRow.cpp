/*
 * Draws one file or folder entry into a rectangle given by the caller and answers for its clicks,
 * tooltips, menu and accessibility. The row isn't a widget: geometry works out where each part
 * goes, and both paint and toolTipAt call it, so what is drawn and what reacts to the pointer
 * agree as long as both get the same rectangle. Whether the entry can be read decides between a
 * meter with a size and the "No access" note. The methods change nothing in the row and act on the
 * outside only through the three callbacks.
 */
#include "Spacewren/Pages/FolderRow.h"

#include "Spacewren/Design/FileIcon.h"
#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/PixelMeter.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Desktop/Workspace.h"
#include "Spacewren/Pages/PageFormat.h"
#include "Spacewren/Pages/PageSymbol.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace Spacewren {

namespace {

// The row's texts are looked up under the fixed context "FolderRow". Without a matching entry,
// translate returns the source text.
QString tr(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("FolderRow", text, comment);
}

// Sizes shared by all rows. The size slot has a fixed width, so meters line up from row to row
// whatever the length of the size text.
constexpr int sizeSlot = 72;
constexpr int chevronWidth = 10;
constexpr int spacing = 12;
constexpr std::uint32_t badgeHex = 0xE9C941;

// Used both to measure the badge in geometry and to draw it in paint; different fonts there would
// make the text miss its capsule.
QFont badgeFont() {
    return systemFont(11, QFont::DemiBold);
}

} // namespace

FolderRow::FolderRow(Wrenbase::FolderEntry item, std::optional<std::int64_t> bytes,
                     std::optional<std::int64_t> growth, std::optional<Wrenbase::Date> growthSince,
                     bool isMeasuring, std::int64_t maxBytes, std::uint32_t hex, std::function<void()> onOpen,
                     std::function<void()> onKeep, std::function<void()> onTrash)
    : item_(std::move(item)), bytes_(bytes), growth_(growth), growthSince_(growthSince),
      isMeasuring_(isMeasuring), maxBytes_(maxBytes), hex_(hex), onOpen_(std::move(onOpen)),
      onKeep_(std::move(onKeep)), onTrash_(std::move(onTrash)) {}

QColor FolderRow::color() const {
    return hexColor(hex_);
}

double FolderRow::meterFraction() const {
    // Guards the division when there is no largest size to compare with. Otherwise 250 of 1000
    // bytes gives 0.25, and an unknown size counts as 0. The result isn't clamped, so bytes are
    // expected not to exceed maxBytes_.
    if (maxBytes_ < 1) {
        return 0;
    }
    return static_cast<double>(bytes_.value_or(0)) / static_cast<double>(maxBytes_);
}

// Decides in one place whether the row can be opened; the click, the chevron, the "Open" action
// and the accessible kind all depend on it.
bool FolderRow::isReadableFolder() const {
    return item_.isFolder && item_.isReadable;
}

std::optional<QString> FolderRow::subtitle() const {
    if (!item_.modified) {
        return std::nullopt;
    }
    return tr("Modified %1", "Folder row subtitle; placeholder is a date")
        .arg(dayMonthYearText(*item_.modified, true));
}

std::optional<QString> FolderRow::growthText() const {
    if (!growth_) {
        return std::nullopt;
    }
    return tr("+%1").arg(bytesText(*growth_));
}

QString FolderRow::growthToolTip() const {
    // The badge can show without a start date; it then simply has no tooltip.
    if (!growthSince_) {
        return {};
    }
    return tr("Grew since %1", "Tooltip on a folder's growth badge; placeholder is a date")
        .arg(QLocale().toString(localDateTime(*growthSince_).date(), QLocale::ShortFormat));
}

QString FolderRow::noAccessText() {
    return tr("No access");
}

QString FolderRow::noAccessToolTip() {
    return tr("macOS didn't let Spacewren open this. Full Disk Access shows its size.");
}

// Lays out from both ends: the icon from the left, the chevron, size and meter from the right, and
// the text in what remains. For a readable entry in a rectangle 600 wide at x 0, the chevron
// starts at 580, the size at 497 and the meter at 423, which leaves the text 44 to 400. The many
// +1 terms are there because QRect::right() is the last pixel inside, not the edge after it.
FolderRow::Geometry FolderRow::geometry(const QRect& rect) const {
    Geometry g;
    const QRect inner = rect.adjusted(10, 0, -10, 0);
    const int middle = inner.center().y();
    g.icon = QRect(inner.left(), middle - 11, 22, 22);
    // The chevron's slot is reserved even for entries that don't draw one, so the columns beside
    // it stay aligned.
    g.chevron = QRect(inner.right() - chevronWidth + 1, inner.top(), chevronWidth, inner.height());
    int trailing = g.chevron.left() - spacing;
    if (item_.isReadable) {
        g.size = QRect(trailing - sizeSlot + 1, inner.top(), sizeSlot, inner.height());
        g.meter = QRect(g.size.left() - spacing - 62, middle - 4, 62, 9);
        trailing = g.meter.left() - spacing;
    } else {
        const QFontMetrics metrics(systemFont(12));
        // 14 for the lock and 5 for the gap; paint shifts the text by the same 19, so the two must
        // change together.
        const int width = 14 + 5 + metrics.horizontalAdvance(noAccessText());
        g.noAccess = QRect(trailing - width + 1, inner.top(), width, inner.height());
        trailing = g.noAccess.left() - spacing;
    }
    const int textLeft = g.icon.right() + 1 + spacing;
    // The flexible space keeps at least 12 points before the trailing parts.
    const int textRight = trailing - spacing + 1;
    const int lineHeight = 18;
    // Must test the same value as subtitle(), or the second line would have text without a place.
    // With the middle at 23, a lone name starts at 14; with a subtitle it starts at 5 and the
    // subtitle at 25.
    const bool twoLines = item_.modified.has_value();
    const int nameTop = twoLines ? middle - lineHeight + 1 - 1 : middle - lineHeight / 2;
    const QFontMetrics nameMetrics(systemFont(14));
    int nameRight = textRight;
    if (auto badge = growthText()) {
        const int badgeWidth = QFontMetrics(badgeFont()).horizontalAdvance(*badge) + 12;
        // The badge follows the name directly, and a long name gives way to it. With 356 pixels of
        // text space and a badge 52 wide, the name gets at most 297: a name of 120 puts the badge
        // 127 after the text start, one of 500 is cut to 297. max keeps the width from going
        // negative in a narrow row.
        const int nameWidth = std::min(nameMetrics.horizontalAdvance(QString::fromStdString(item_.name)),
                                       std::max(0, textRight - textLeft - 7 - badgeWidth));
        g.badge = QRect(textLeft + nameWidth + 7, nameTop + (lineHeight - 17) / 2, badgeWidth, 17);
        nameRight = textLeft + nameWidth;
    }
    // A QRect made from two points includes both, so it is one pixel wider than the measured name,
    // and a name that fits isn't elided.
    g.name = QRect(QPoint(textLeft, nameTop), QPoint(nameRight, nameTop + lineHeight - 1));
    if (twoLines) {
        g.subtitle = QRect(textLeft, nameTop + lineHeight + 2, std::max(0, textRight - textLeft), 15);
    }
    return g;
}

QString FolderRow::toolTipAt(const QPoint& point, const QRect& rect) const {
    const Geometry g = geometry(rect);
    // Parts that aren't shown keep their default empty rectangle, which no point can hit.
    if (!g.badge.isEmpty() && g.badge.contains(point)) {
        return growthToolTip();
    }
    if (!g.noAccess.isEmpty() && g.noAccess.contains(point)) {
        return noAccessToolTip();
    }
    return {};
}

void FolderRow::paint(QPainter& painter, const QRect& rect, bool hovered, double time,
                      bool reduceMotion) const {
    // The painter belongs to the caller, so its pen, brush, font and hints are restored at the
    // end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.04f));
        painter.drawRoundedRect(QRectF(rect), 8, 8);
    }
    const Geometry g = geometry(rect);
    cachedFileIcon(displayPath(item_.url), item_.kind).paint(&painter, g.icon);

    painter.setFont(systemFont(14));
    painter.setPen(Theme::text());
    const QString name = QString::fromStdString(item_.name);
    // The font has to be set before this, because fontMetrics() measures with the painter's
    // current font.
    painter.drawText(g.name, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(name, Qt::ElideMiddle, g.name.width()));
    if (auto badge = growthText()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(hexColor(badgeHex), 0.14));
        painter.drawRoundedRect(QRectF(g.badge), g.badge.height() / 2.0, g.badge.height() / 2.0);
        painter.setFont(badgeFont());
        painter.setPen(hexColor(badgeHex));
        painter.drawText(g.badge, Qt::AlignCenter, *badge);
    }
    if (auto line = subtitle()) {
        painter.setFont(systemFont(11.5));
        painter.setPen(Theme::textTertiary());
        painter.drawText(g.subtitle, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(*line, Qt::ElideRight, g.subtitle.width()));
    }

    // A known size wins over the measuring flag. Without a size the slot shows moving dots while
    // measuring and the missing-size text otherwise; the meter is drawn in all three cases, at 0
    // without a size.
    if (item_.isReadable) {
        PixelMeter::paint(painter, g.meter.topLeft(), meterFraction(), color());
        if (bytes_) {
            painter.setFont(systemFont(14));
            painter.setPen(Theme::text());
            painter.drawText(g.size, Qt::AlignRight | Qt::AlignVCenter, bytesText(*bytes_));
        } else if (isMeasuring_) {
            // An inner save keeps the shift for the dots from moving the chevron drawn after them.
            painter.save();
            painter.translate(g.size.right() + 1 - 17, g.size.center().y() - 2);
            drawDots(painter, color(), reduceMotion, time);
            painter.restore();
        } else {
            painter.setFont(systemFont(14));
            painter.setPen(Theme::textTertiary());
            painter.drawText(g.size, Qt::AlignRight | Qt::AlignVCenter, missingSizeText());
        }
    } else {
        paintSymbol(painter, QRectF(g.noAccess.left(), g.noAccess.top(), 14, g.noAccess.height()),
                    "lock.fill", Theme::textTertiary(), 12);
        painter.setFont(systemFont(12));
        painter.setPen(Theme::textTertiary());
        painter.drawText(g.noAccess.adjusted(19, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, noAccessText());
    }
    if (isReadableFolder()) {
        paintSymbol(painter, QRectF(g.chevron), "chevron.right", Theme::textTertiary(), 10);
    }
    painter.restore();
}

void FolderRow::click() const {
    // Clicks on files and unreadable folders are ignored, as is a row without an open callback.
    if (isReadableFolder() && onOpen_) {
        onOpen_();
    }
}

std::unique_ptr<QMenu> FolderRow::makeContextMenu() const {
    // The actions hold copies of the callbacks and of the URL, so the menu doesn't refer back to
    // the row. Unlike click, it doesn't test the callbacks, so they need to be set.
    auto menu = std::make_unique<QMenu>();
    if (isReadableFolder()) {
        menu->addAction(tr("Open"), onOpen_);
    }
    menu->addAction(tr("Reveal in Finder"), [url = item_.url] { Workspace::shared().revealFile(url); });
    menu->addSeparator();
    menu->addAction(tr("Always keep"), onKeep_);
    menu->addAction(tr("Move to Trash…"), onTrash_);
    return menu;
}

AccessibleRow FolderRow::accessibleRow() const {
    AccessibleRow row;
    row.kind = isReadableFolder() ? AccessibleRow::Kind::button : AccessibleRow::Kind::text;
    row.name = QString::fromStdString(item_.name);
    QStringList parts;
    if (auto text = subtitle()) {
        parts << *text;
    }
    if (auto text = growthText()) {
        parts << *text;
    }
    // Readability is tested first, so a size is never told for an entry that shows "No access". An
    // unknown size is left out, whether or not it is being measured.
    if (!item_.isReadable) {
        parts << noAccessText();
    } else if (bytes_) {
        parts << bytesText(*bytes_);
    }
    row.description = parts.join(QStringLiteral(", "));
    return row;
}

// A shorter form than accessibleRow: the name with its size or "No access", without date or
// growth, and the name alone while the size is unknown.
QString FolderRow::accessibleText() const {
    QString text = QString::fromStdString(item_.name);
    if (!item_.isReadable) {
        return text + QStringLiteral(", ") + noAccessText();
    }
    if (bytes_) {
        text += QStringLiteral(", ") + bytesText(*bytes_);
    }
    return text;
}

} // namespace Spacewren
