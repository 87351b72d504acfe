/*
 * Turns cleanup kinds, rebuild costs and last-used dates into short display texts. The texts are
 * looked up in the "KindTexts" translation context, so translations must be filed under that name.
 * For a date, the time point becomes a local date and time, whole calendar days up to now are
 * counted, and the count picks the wording.
 */
#include "Spacewren/Design/KindTexts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include <chrono>

namespace Spacewren {

namespace {

QString tr(const char* text, const char* comment = nullptr, int n = -1) {
    return QCoreApplication::translate("KindTexts", text, comment, n);
}

QDateTime local(Wrenbase::Date date) {
    // The count is taken as time since the Unix epoch, and the result is in local time, so days
    // are counted on local dates.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms);
}

// Whole days from `from` to `to` as the calendar counts them: a day has passed when the same clock time on a
// later date has been reached.
qint64 wholeDays(const QDateTime& from, const QDateTime& to) {
    // The date difference can be one too many. From 1 May 18:00 to 3 May 09:00 it is 2, but 1 May
    // plus 2 days is 18:00 on the 3rd, past the end, so the result is 1. Negative spans are
    // corrected toward zero likewise.
    qint64 days = from.date().daysTo(to.date());
    if (days > 0 && from.addDays(days) > to) {
        --days;
    } else if (days < 0 && from.addDays(days) < to) {
        ++days;
    }
    return days;
}

} // namespace

QString title(Wrenbase::CleanupKind kind) {
    using Wrenbase::CleanupKind;
    switch (kind) {
    case CleanupKind::appCaches:
        return tr("App caches");
    case CleanupKind::logs:
        return tr("Logs");
    case CleanupKind::tempFiles:
        return tr("Temporary files");
    case CleanupKind::developerJunk:
        return tr("Developer", "Cleanup group title: build folders and package caches");
    case CleanupKind::aiModels:
        return tr("AI models", "Cleanup group title: local Ollama, LM Studio and Hugging Face models");
    case CleanupKind::installers:
        return tr("Installers");
    case CleanupKind::appLeftovers:
        return tr("App leftovers");
    case CleanupKind::largeFiles:
        return tr("Large files");
    case CleanupKind::trash:
        return tr("Trash", "Cleanup group title: the Finder Trash (noun)");
    case CleanupKind::duplicates:
        return tr("Duplicates", "Sidebar section: identical copies of files");
    case CleanupKind::deviceBackup:
        return tr("Device backups");
    }
    // A value without a case above gets an empty text.
    return {};
}

QString label(Wrenbase::RebuildCost cost) {
    using Wrenbase::RebuildCost;
    switch (cost) {
    case RebuildCost::automatic:
        return tr("Rebuilds itself");
    case RebuildCost::redownload:
        return tr("Downloads again");
    case RebuildCost::slowerNextBuild:
        return tr("Next build is slower");
    case RebuildCost::irreversible:
        return tr("Can't be rebuilt");
    case RebuildCost::recreatable:
        return tr("Branch is kept", "Rebuild cost of a finished git worktree");
    }
    return {};
}

QString lastUsedText(std::optional<Wrenbase::Date> date, Wrenbase::Date now) {
    if (!date) {
        return tr("Never opened");
    }
    const QDateTime used = local(*date);
    const qint64 days = wholeDays(used, local(now));
    // A date later than now gives zero or a negative count and also reads as used today.
    if (days < 1) {
        return tr("Used today");
    }
    if (days < 60) {
        // The count is between 1 and 59 here, so narrowing to int loses nothing.
        const int count = static_cast<int>(days);
        return QCoreApplication::translate("KindTexts", "Used %n days ago",
                                           "Last used; plural variants by day count", count);
    }
    const QString monthYear = QLocale().toString(used.date(), QStringLiteral("MMM yyyy"));
    return tr("Used %1", "Last used; placeholder is a month and year").arg(monthYear);
}

QString lastUsedText(std::optional<Wrenbase::Date> date) {
    return lastUsedText(date, std::chrono::system_clock::now());
}

} // namespace Spacewren
