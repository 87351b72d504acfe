/*
 * Turns a simulator device or runtime into a plain set of row values, and draws one list row from
 * such a set. The static functions decide what the row says, whether it is locked and whether it
 * is ticked; the widget only shows the result. A click on the row or its box calls the toggle
 * callback, unless the row is locked. The owner then changes the selection and comes back through
 * setSelected to show the new tick.
 */
#include "Spacewren/Pages/SimulatorRow.h"

#include "Spacewren/Design/CheckBox.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/KindTexts.h"
#include "Spacewren/Design/PixelMeter.h"
#include "Spacewren/Design/SizeColumn.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Pages/ToolSymbol.h"
#include "Spacewren/Services/AppSection.h"
#include "Spacewren/Services/ByteText.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace Spacewren {

namespace {

std::optional<QString> inUseText(const TextMap& inUse, const std::string& identifier) {
    const auto found = inUse.find(identifier);
    if (found == inUse.end()) {
        return std::nullopt;
    }
    return QString::fromStdString(found->second);
}

// The badge: white 6 % capsule behind 10.5-pt semibold text.
class Badge : public QLabel {
  public:
    Badge(const QString& text, const QColor& color) : QLabel(text) {
        setFont(systemFont(10.5, QFont::DemiBold));
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, color);
        setPalette(palette);
        setContentsMargins(6, 1, 6, 1);
    }

  protected:
    // The capsule is painted first and the label's text over it. The painter has to end before
    // QLabel::paintEvent opens its own, since Qt allows one active painter on a widget at a time.
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 15));
        // Half the height rounds the ends fully: 18 pixels high gives a radius of 9.
        const double radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

// Looks for iPad first, then Watch, with case respected; any other name counts as a phone, so iPod
// touch gives iphone.
std::string SimulatorRow::deviceSymbol(const std::string& name) {
    if (name.find("iPad") != std::string::npos) {
        return "ipad";
    }
    if (name.find("Watch") != std::string::npos) {
        return "applewatch";
    }
    return "iphone";
}

SimulatorRow::Values SimulatorRow::device(const WrenbaseDirect::SimulatorDevice& device, const TextMap& inUse,
                                          const IdentifierSet& selection, Wrenbase::Date now) {
    Values values;
    values.identifier = device.udid;
    values.title = QString::fromStdString(device.name);
    values.symbol = deviceSymbol(device.name);
    values.detail =
        QString::fromStdString(device.runtime) + QStringLiteral(" · ") + lastUsedText(device.lastUsed, now);
    values.bytes = device.bytes;
    values.badge = inUseText(inUse, device.udid);
    // Taken before the missing-runtime badge below is set, so that badge does not count as in use
    // and badgeColor gives it the danger colour, unless the row is locked.
    values.inUse = values.badge.has_value();
    if (!values.badge && !device.isAvailable) {
        values.badge = QCoreApplication::translate("Spacewren::SimulatorRow", "Runtime missing",
                                                   "Simulator badge: its iOS runtime is not installed");
    }
    // SimulatorsPage leaves booted devices out of a deletion too, so the lock here and its
    // selectedDevices must agree.
    values.locked = device.isBooted;
    values.selected = selection.contains(device.udid);
    return values;
}

SimulatorRow::Values SimulatorRow::runtime(const WrenbaseDirect::SimulatorRuntime& runtime,
                                           const TextMap& inUse, const IdentifierSet& selection,
                                           Wrenbase::Date now) {
    Values values;
    values.identifier = runtime.identifier;
    values.title = QString::fromStdString(runtime.name);
    values.symbol = "square.stack.3d.up.fill";
    values.detail = lastUsedText(runtime.lastUsed, now);
    values.bytes = runtime.bytes;
    // A runtime has no missing-runtime case, so its badge, if it has one, means in use.
    values.badge = inUseText(inUse, runtime.identifier);
    values.inUse = values.badge.has_value();
    values.locked = !runtime.deletable;
    values.selected = selection.contains(runtime.identifier);
    return values;
}

// The lock is tested first, so a booted device that is in use gets the tertiary colour, not the
// success one.
QColor SimulatorRow::badgeColor(const Values& values) {
    if (values.locked) {
        return Theme::textTertiary();
    }
    return values.inUse ? Theme::success() : Theme::danger();
}

// With 3 GB in a row and 12 GB as the largest the share is 0.25; the test also keeps a page of
// empty items from dividing by zero.
double SimulatorRow::meterFraction(std::int64_t bytes, std::int64_t largestBytes) {
    return largestBytes >= 1 ? static_cast<double>(bytes) / static_cast<double>(largestBytes) : 0;
}

SimulatorRow::SimulatorRow(Values values, std::int64_t largestBytes, std::function<void()> onToggle,
                           QWidget* parent)
    : RowBackground(8, 0.04, std::nullopt, parent), values_(std::move(values)),
      onToggle_(std::move(onToggle)) {
    setFixedHeight(50);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(12);

    checkBox_ =
        new CheckBox(values_.selected ? CheckBox::State::on : CheckBox::State::off, values_.title, [this] {
            if (!values_.locked && onToggle_) {
                onToggle_();
            }
        });
    checkBox_->setEnabled(!values_.locked);
    // A reader on the box hears the rest of the row: its state, its detail and its size.
    QStringList told;
    if (values_.badge) {
        told << *values_.badge;
    }
    told << values_.detail << formatBytes(values_.bytes);
    // Empty parts go before the join, or the reader would get stray commas.
    told.removeAll(QString());
    checkBox_->setAccessibleDescription(told.join(QStringLiteral(", ")));
    if (values_.locked) {
        // The box draws itself at half opacity when disabled; a locked row shows it at 0.35.
        auto* dim = new QGraphicsOpacityEffect(checkBox_);
        // 0.5 from the box times 0.7 from the effect gives the 0.35.
        dim->setOpacity(0.7);
        checkBox_->setGraphicsEffect(dim);
    }
    layout->addWidget(checkBox_, 0, Qt::AlignVCenter);
    layout->addWidget(
        new ToolSymbol(values_.symbol, 15, hexColor(sectionHex(AppSection::simulators)), QSize(22, 22)), 0,
        Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(7);
    auto* title = new ElidedLabel(values_.title, systemFont(14), Theme::text());
    title->setObjectName(QStringLiteral("title"));
    titleLine->addWidget(title, 0, Qt::AlignVCenter);
    if (values_.badge) {
        auto* badge = new Badge(*values_.badge, badgeColor(values_));
        badge->setObjectName(QStringLiteral("badge"));
        titleLine->addWidget(badge, 0, Qt::AlignVCenter);
    }
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    auto* detail = new ElidedLabel(values_.detail, systemFont(12), Theme::textTertiary());
    detail->setObjectName(QStringLiteral("detail"));
    texts->addWidget(detail);
    layout->addLayout(texts, 1);
    layout->addSpacing(12);

    meter_ = new PixelMeter(meterFraction(values_.bytes, largestBytes),
                            hexColor(sectionHex(AppSection::simulators)));
    layout->addWidget(meter_, 0, Qt::AlignVCenter);
    layout->addWidget(new SizeColumn(values_.bytes), 0, Qt::AlignVCenter);
}

// Changes the tick in place without touching the other values, so the page need not rebuild its
// list when only the selection changed.
void SimulatorRow::setSelected(bool selected) {
    values_.selected = selected;
    checkBox_->setState(selected ? CheckBox::State::on : CheckBox::State::off);
}

// Accepting the press keeps it from going on to the parent and makes this row receive the release.
void SimulatorRow::mousePressEvent(QMouseEvent* event) {
    clicks_.press(*event);
    event->accept();
}

void SimulatorRow::mouseReleaseEvent(QMouseEvent* event) {
    // The tracker sees press and release on locked rows too; only the toggle is held back.
    const bool click = clicks_.release(*event, *this);
    event->accept();
    if (click && !values_.locked && onToggle_) {
        onToggle_();
    }
}

} // namespace Spacewren
