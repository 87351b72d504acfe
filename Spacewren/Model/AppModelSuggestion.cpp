/*
 * Turns the model's current state into advice: the rows of the health list and the suggestion of
 * what to free. healthChecks builds its rows afresh on each call from the access flag, the volume,
 * the settings and the last health report, which refreshHealth fetches asynchronously.
 * refreshSuggestion packs the model's values into a snapshot for the suggestion engine; finishing
 * a scan and ending a piece of work both call it, so those values have to be up to date by then.
 */
#include "Spacewren/Model/AppModel.h"

#include "Spacewren/Model/RelativeDate.h"
#include "Spacewren/Services/WatchFuture.h"

#include "Wrenbase/Rules/SuggestionEngine.h"
#include "Wrenbase/Scan/ScanSnapshot.h"

#include <algorithm>
#include <iterator>

namespace Spacewren {

namespace {

const char* const timeMachineSettings = "x-apple.systempreferences:com.apple.Time-Machine-Settings.extension";

// Opens the Time Machine settings through `openURL`; holds nothing of the model.
std::function<void()> timeMachineAction(std::function<void(const QUrl&)> openURL) {
    return [openURL = std::move(openURL)] {
        const QUrl url(QString::fromLatin1(timeMachineSettings));
        // An invalid URL makes the click do nothing.
        if (url.isValid()) {
            openURL(url);
        }
    };
}

} // namespace

// Rows come in a fixed order: access, space, smart, backup. Space is left out while the volume's
// total is unknown (0), and the last two until a health report is there. A row can outlive the
// model, so actions that need the model hold a QPointer, which turns null when the model is
// destroyed, and check it on each click.
std::vector<HealthCheck> AppModel::healthChecks() {
    using State = HealthCheck::State;
    std::vector<HealthCheck> checks;
    QPointer<AppModel> weak(this);

    if (hasAccess_) {
        checks.push_back(
            {"access", tr("Access"), State::ok, tr("Spacewren can see every folder it measures."), {}});
    } else {
        checks.push_back(
            {"access", tr("Access"), State::warn,
             tr("Some folders are closed, so sizes are lower than they are. Click to grant access."), [weak] {
                 if (weak) {
                     weak->hooks_.openPrivacySettings(QStringLiteral("FullDiskAccess"));
                     weak->setOnboarding(Onboarding::accessOnly);
                 }
             }});
    }

    if (volume_.totalBytes > 0) {
        // The setting is in decimal gigabytes: 20 becomes 20,000,000,000 bytes.
        const auto threshold = static_cast<std::int64_t>(settings_.lowSpaceGB() * 1'000'000'000.0);
        const std::int64_t free = volume_.availableBytes;
        const QString size = formatBytes(free);
        // The user's threshold is tested first, then a tenth of the disk. With 500 GB in total and
        // a threshold of 20 GB, 15 GB free fails, 40 GB warns (below 50) and 60 GB is ok. On a 100
        // GB disk the tenth (10 GB) lies below that threshold, so the state goes straight from
        // fail to ok at 20 GB.
        const State state = free < threshold                 ? State::fail
                            : free < volume_.totalBytes / 10 ? State::warn
                                                             : State::ok;
        if (state == State::ok) {
            checks.push_back({"space",
                              tr("Free space"),
                              state,
                              size + tr(" free, enough room for updates and swap."),
                              {}});
        } else {
            checks.push_back(
                {"space", tr("Free space"), state,
                 tr("Only %1 free. macOS slows down and updates fail when the disk is this full. "
                    "Click to see junk you can remove.")
                     .arg(size),
                 [weak] {
                     if (weak) {
                         weak->select(AppSection::junk);
                     }
                 }});
        }
    }

    if (health_) {
        using Smart = WrenbaseDirect::HealthReport::Smart;
        // A SMART state other than these two adds no row, so the list makes no statement about the
        // hardware.
        if (health_->smart == Smart::verified) {
            checks.push_back({"smart",
                              tr("Disk health"),
                              State::ok,
                              tr("The disk reports no hardware problems (SMART: Verified)."),
                              {}});
        } else if (health_->smart == Smart::failing) {
            checks.push_back(
                {"smart",
                 tr("Disk health"),
                 State::fail,
                 tr("The disk reports it is failing (SMART). Back up now and plan to replace it."),
                 {}});
        }

        using Kind = WrenbaseDirect::HealthReport::Backup::Kind;
        const auto& backup = health_->backup;
        if (backup.kind == Kind::notSetUp) {
            checks.push_back({"backup", tr("Backup"), State::warn,
                              tr("Time Machine isn't set up. Click to choose a backup disk."),
                              timeMachineAction(hooks_.openURL)});
        } else if (backup.kind == Kind::unknown) {
            checks.push_back(
                {"backup",
                 tr("Backup"),
                 State::ok,
                 // Unknown says nothing about whether a backup is set up: the line must not claim one.
                 tr("The backup state is unknown: Spacewren can't read it on this computer."),
                 {}});
        } else {
            // Read once, so the sentence and the age test below use the same moment.
            const Wrenbase::Date current = now();
            const QString relative = RelativeDate::text(backup.date, current);
            // 604,800 seconds are 7 days. A backup exactly 7 days old still counts as recent; one
            // second more warns.
            if (current - backup.date > std::chrono::seconds(604'800)) {
                checks.push_back(
                    {"backup", tr("Backup"), State::warn,
                     tr("The last Time Machine backup was %1. Click to open Time Machine.").arg(relative),
                     timeMachineAction(hooks_.openURL)});
            } else {
                checks.push_back({"backup",
                                  tr("Backup"),
                                  State::ok,
                                  tr("Last Time Machine backup: ") + relative + QStringLiteral("."),
                                  {}});
            }
        }
    }
    return checks;
}

void AppModel::openTimeMachineSettings() const {
    // Builds the same action the backup rows carry and calls it at once.
    timeMachineAction(hooks_.openURL)();
}

void AppModel::refreshSuggestion() {
    Wrenbase::ScanSnapshot snapshot;
    // Filled from the model and not from the last scan's snapshot, because removals have changed
    // these values since. After a cleanup the suggestion therefore follows the reduced sizes.
    snapshot.volume = volume_;
    snapshot.categories = categories_;
    // What every removal refuses is no space to suggest freeing.
    std::copy_if(candidates_.begin(), candidates_.end(), std::back_inserter(snapshot.candidates),
                 [](const Wrenbase::CleanupCandidate& candidate) { return !candidate.refusal; });
    snapshot.date = now();
    snapshot.unreadable = unreadable_;
    snapshot.partial = partial_;
    setSuggestion(
        Wrenbase::SuggestionEngine::suggest(snapshot, engine_.distribution(), Wrenbase::Locale::current()));
}

void AppModel::refreshHealth() {
    watchFuture(this, engine_.healthReport(), [this](const QFuture<WrenbaseDirect::HealthReport>& report) {
        // A future that was cancelled or failed holds no result to read; the previous report then
        // stays.
        if (report.resultCount() > 0) {
            setHealth(report.result());
        }
    });
}

} // namespace Spacewren
