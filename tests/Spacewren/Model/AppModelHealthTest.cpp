/*
 * Checks the lines of the health list: which ones appear, their state, their wording and what a
 * click on them does. Tests feed access, volume and health report values straight into the model,
 * then ask it for a fresh list, so nothing here depends on the real disk. Clicks are observed
 * through recorders for opened settings, opened URLs and the selected section. The wording of
 * relative dates, which the backup line shows, is tested at the end on its own.
 */
#include "ModelFixture.h"

#include "Spacewren/Model/RelativeDate.h"

using namespace Spacewren;
using State = HealthCheck::State;
using std::chrono::hours;
using std::chrono::seconds;
using WrenbaseDirect::HealthReport;

namespace {

class AppModelHealth : public TestSupport::ModelFixture {
  protected:
    std::vector<QUrl> opened;

    // Builds the model with an openURL hook that records instead of opening. The hook captures the
    // fixture, so the model must not outlive it. Settling first lets work begun by the constructor
    // end before a test sets its own values.
    AppModel& makeWithURLs() {
        auto h = hooks();
        h.openURL = [this](const QUrl& url) { opened.push_back(url); };
        model = std::make_unique<AppModel>(engine, *settings, nullptr, h);
        settle();
        return *model;
    }

    // Keeps the order of the list, so comparing the result checks both which lines are present and
    // how they are sorted.
    static std::vector<std::string> ids(const std::vector<HealthCheck>& checks) {
        std::vector<std::string> result;
        for (const auto& check : checks) {
            result.push_back(check.id.toStdString());
        }
        return result;
    }

    // The result refers into the given list. A caller that passes a temporary list must copy the
    // line within the same statement, as the free space test does. A missing line throws, so a
    // test fails with the id instead of reading something else.
    static const HealthCheck& line(const std::vector<HealthCheck>& checks, const char* id) {
        for (const auto& check : checks) {
            if (check.id == id) {
                return check;
            }
        }
        throw std::logic_error(id);
    }
};

TEST_F(AppModelHealth, AccessLine) {
    access = false;
    auto& m = makeWithURLs();
    auto checks = m.healthChecks();
    EXPECT_EQ(ids(checks), (std::vector<std::string>{"access", "space"})) << "before the first scan";
    ASSERT_EQ(checks[0].state, State::warn);
    ASSERT_TRUE(checks[0].action);
    // One click has two effects: it asks for the Full Disk Access settings and opens the
    // onboarding in its access-only form.
    checks[0].action();
    EXPECT_EQ(openedSettings, std::vector<QString>{"FullDiskAccess"});
    EXPECT_EQ(m.onboarding(), OptionalOnboarding(Onboarding::accessOnly));

    m.setHasAccess(true);
    checks = m.healthChecks();
    EXPECT_EQ(checks[0].state, State::ok);
    EXPECT_FALSE(checks[0].action);
    EXPECT_EQ(checks[0].detail, "Spacewren can see every folder it measures.");
}

TEST_F(AppModelHealth, FreeSpaceAtItsThresholds) {
    auto& m = makeWithURLs();
    settings->setLowSpaceGB(10);
    struct Case {
        std::int64_t free;
        State state;
        bool action;
    };
    // With the limit at 10 GB, counted in decimal bytes, anything below it fails, 10 GB up to one
    // byte short of 50 GB warns, and 50 GB is fine. The pairs one byte apart pin down that each
    // boundary belongs to the better state. Only the fine state has no action.
    const Case table[] = {{8'000'000'000, State::fail, true},  {9'999'999'999, State::fail, true},
                          {10'000'000'000, State::warn, true}, {40'000'000'000, State::warn, true},
                          {49'999'999'999, State::warn, true}, {50'000'000'000, State::ok, false},
                          {60'000'000'000, State::ok, false}};
    for (const Case& c : table) {
        m.setVolume({500'000'000'000, c.free});
        const HealthCheck space = line(m.healthChecks(), "space");
        EXPECT_EQ(space.state, c.state) << c.free;
        EXPECT_EQ(static_cast<bool>(space.action), c.action) << c.free;
    }
    m.setVolume({500'000'000'000, 8'000'000'000});
    const auto low = line(m.healthChecks(), "space");
    EXPECT_EQ(low.detail,
              "Only 8.0 GB free. The system slows down and updates fail when the disk is this full. Click "
              "to see junk you can remove.");
    low.action();
    EXPECT_EQ(m.section(), AppSection::junk);
    m.setVolume({500'000'000'000, 60'000'000'000});
    EXPECT_EQ(line(m.healthChecks(), "space").detail, "60.0 GB free, enough room for updates and swap.");

    // A volume with no capacity means there is no reading, so the line is left out rather than
    // shown as a full disk.
    m.setVolume({0, 0});
    EXPECT_EQ(ids(m.healthChecks()), std::vector<std::string>{"access"});
}

TEST_F(AppModelHealth, DiskHealthAndBackupLines) {
    auto& m = makeWithURLs();
    // An unknown disk state gives no line at all, while a backup that was never set up gives a
    // warning with an action.
    m.setHealth(HealthReport{HealthReport::Smart::unknown, HealthReport::Backup::notSetUp()});
    auto checks = m.healthChecks();
    EXPECT_EQ(ids(checks), (std::vector<std::string>{"access", "space", "backup"}));
    EXPECT_EQ(checks.back().state, State::warn);
    checks.back().action();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), "x-apple.systempreferences:com.apple.Time-Machine-Settings.extension");

    // Unlike a missing backup, an unknown one is no warning and offers nothing to click.
    m.setHealth(HealthReport{HealthReport::Smart::failing, HealthReport::Backup::unknown()});
    checks = m.healthChecks();
    EXPECT_EQ(line(checks, "smart").state, State::fail);
    EXPECT_EQ(line(checks, "backup").state, State::ok);
    EXPECT_FALSE(line(checks, "backup").action);
    EXPECT_EQ(line(checks, "backup").detail,
              "The backup state is unknown: Spacewren can't read it on this computer.");

    // 604,800 seconds are exactly seven days: a backup of that age is still fine, and one second
    // more turns the line into a warning that can be clicked.
    const std::pair<seconds, State> ages[] = {{seconds(604'800), State::ok}, {seconds(604'801), State::warn}};
    for (auto [age, state] : ages) {
        m.setHealth(HealthReport{HealthReport::Smart::verified, HealthReport::Backup::last(clock - age)});
        checks = m.healthChecks();
        EXPECT_EQ(line(checks, "smart").state, State::ok);
        EXPECT_EQ(line(checks, "backup").state, state) << age.count();
        EXPECT_EQ(static_cast<bool>(line(checks, "backup").action), state == State::warn);
    }
    // 26 hours is past one day but well within the week. The ten days below are 1.4 weeks, and the
    // text counts whole weeks only, hence "1 week ago".
    m.setHealth(HealthReport{HealthReport::Smart::verified, HealthReport::Backup::last(clock - hours(26))});
    EXPECT_EQ(line(m.healthChecks(), "backup").detail, "Last Time Machine backup: yesterday.");
    m.setHealth(
        HealthReport{HealthReport::Smart::verified, HealthReport::Backup::last(clock - hours(24 * 10))});
    EXPECT_EQ(line(m.healthChecks(), "backup").detail,
              "The last Time Machine backup was 1 week ago. Click to open Time Machine.");
}

TEST_F(AppModelHealth, RefreshHealthReplacesTheReport) {
    auto& m = make();
    engine.healthReportOp.answer =
        HealthReport{HealthReport::Smart::verified, HealthReport::Backup::notSetUp()};
    m.refreshHealth();
    EXPECT_TRUE(waitFor([&] { return m.health().has_value(); }));
    EXPECT_EQ(m.health()->smart, HealthReport::Smart::verified);
}

TEST(RelativeDate, Texts) {
    const Wrenbase::Date now(seconds(1'700'000'000));
    // Ages are subtracted from a fixed now, so the negative one lies in the future: minus 7,200
    // seconds becomes "in 2 hours". Units are cut down, not rounded up: 15 days read as 2 weeks
    // and 400 days as 1 year.
    const std::pair<seconds, const char*> table[] = {
        {seconds(10), "now"},
        {seconds(60), "1 minute ago"},
        {seconds(7200), "2 hours ago"},
        {hours(25), "yesterday"},
        {hours(72), "3 days ago"},
        {hours(24 * 15), "2 weeks ago"},
        {hours(24 * 400), "1 year ago"},
        {seconds(-7200), "in 2 hours"},
    };
    for (auto [ago, text] : table) {
        EXPECT_EQ(RelativeDate::text(now - ago, now).toStdString(), text) << ago.count();
    }
}

} // namespace
