/*
 * Turns free-space readings and fill rates into notifications without repeating itself. The
 * low-space check keeps an armed flag, and the fill-rate alert keeps the time it last fired.
 */
#include "Spacewren/Services/LowSpaceNotifier.h"

#include "Wrenbase/Scan/ByteFormat.h"

#include <QCoreApplication>

#include <limits>

namespace Spacewren {

namespace {

// Looks texts up under a fixed translation context; renaming it would leave existing translations
// unmatched.
QString tr(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("LowSpaceNotifier", text, comment);
}

} // namespace

LowSpaceNotifier::LowSpaceNotifier(std::shared_ptr<NotificationCenter> center, Clock now,
                                   Wrenbase::Locale locale)
    : center_(std::move(center)), now_(std::move(now)), locale_(std::move(locale)) {}

void LowSpaceNotifier::checkLowSpace(std::int64_t available, std::int64_t threshold) {
    if (available <= 0) {
        return;
    }
    // With a threshold of 10 GB, a reading of 9 GB posts and disarms, 8 GB stays silent, 11 GB is
    // still within the margin, and 12.5 GB arms it again.
    if (available < threshold && armed_) {
        armed_ = false;
        QString size = QString::fromStdString(Wrenbase::ByteFormat::format(available, locale_));
        center_->deliver("low-space", tr("Your disk is almost full"),
                         tr("%1 left. Open Spacewren to see what you can clear.").arg(size));
        return;
    }
    // A threshold this close to the largest count can never be exceeded by the margin (and must not
    // overflow).
    if (threshold <= std::numeric_limits<std::int64_t>::max() - rearmMargin &&
        available > threshold + rearmMargin) {
        armed_ = true;
    }
}

void LowSpaceNotifier::alertFillRate(std::int64_t bytesPerHour) {
    Wrenbase::Date now = now_();
    // The comparison is strict, so an alert exactly 10,800 seconds after the last one goes out.
    if (lastFillAlert_ && now - *lastFillAlert_ < fillAlertSpacing) {
        return;
    }
    // Set only when an alert goes out, so suppressed calls do not postpone the next one.
    lastFillAlert_ = now;
    QString size = QString::fromStdString(Wrenbase::ByteFormat::format(bytesPerHour, locale_));
    center_->deliver("fill-rate", tr("Your disk is filling up fast"),
                     tr("About %1 an hour is going. Open Spacewren to see what is growing.",
                        "Notification; placeholder is a byte size")
                         .arg(size));
}

} // namespace Spacewren
