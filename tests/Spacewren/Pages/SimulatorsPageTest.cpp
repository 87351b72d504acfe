/*
 * Tests the simulators page in two steps: first the pure functions that turn a device or runtime
 * into row values, then a live page on top of an engine with canned answers. A page test sets the
 * device listing, shows a page and waits until the model holds the devices or the selection before
 * it reads the page. A deletion passes through the confirmation, a listing before it, the engine
 * calls and a listing after it, so tests change the canned answers between those steps.
 */
#include "Spacewren/Pages/SimulatorsPage.h"
#include "Spacewren/Design/CheckBox.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Pages/SimulatorRow.h"
#include "Spacewren/Pages/ToolConfirmation.h"
#include "Spacewren/Services/ByteText.h"

#include "Spacewren/Model/ModelFixture.h"

#include "WrenbaseDirect/SimulatorError.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Spacewren;
using namespace WrenbaseDirect;
using TestSupport::ModelFixture;

namespace {

constexpr std::int64_t day = 86'400;

// The defaults give an available device that is not running. A lastUsed of std::nullopt stands for
// a device that was never opened, and the row says so.
SimulatorDevice device(const std::string& udid, std::int64_t bytes, std::optional<Wrenbase::Date> lastUsed,
                       bool available = true, bool booted = false) {
    SimulatorDevice result;
    result.udid = udid;
    result.name = "iPhone " + udid;
    result.runtime = "iOS 17.2";
    result.isBooted = booted;
    result.isAvailable = available;
    result.lastUsed = lastUsed;
    result.bytes = bytes;
    return result;
}

SimulatorRuntime runtime(const std::string& identifier, std::int64_t bytes, bool deletable = true) {
    return SimulatorRuntime{identifier, "iOS 16.4", bytes, std::nullopt, deletable};
}

} // namespace

TEST(SimulatorRowValues, SymbolsByName) {
    // The match is case-sensitive and iPad goes before Watch: "ipad mini" falls back to iphone,
    // while "iPad Watch Edition" holds both words and gives ipad. A name without a symbol of its
    // own, such as the Apple TV, gets the fallback too.
    const std::pair<const char*, const char*> cases[] = {
        {"iPad Pro 13-inch", "ipad"}, {"Apple Watch Series 9", "applewatch"}, {"Apple TV 4K", "iphone"},
        {"ipad mini", "iphone"},      {"iPad Watch Edition", "ipad"},         {"iPhone 15", "iphone"},
    };
    for (const auto& [name, symbol] : cases) {
        EXPECT_EQ(SimulatorRow::deviceSymbol(name), symbol) << name;
    }
}

TEST(SimulatorRowValues, BadgesLocksAndColours) {
    const Wrenbase::Date now{std::chrono::seconds(1'700'000'000)};
    // Keyed by identifier; the text is the reason a thing is in use and becomes its badge word for
    // word. "missing" is left out, so its badge has to come from the device itself.
    const TextMap inUse = {
        {"booted", "Running now"}, {"paired", "Paired with Watch"}, {"xcode", "Comes with Xcode"}};
    const IdentifierSet selection = {"missing"};

    const auto booted = SimulatorRow::device(device("booted", 1, now, true, true), inUse, selection, now);
    EXPECT_TRUE(booted.locked);
    EXPECT_EQ(booted.badge, QStringLiteral("Running now"));
    EXPECT_EQ(SimulatorRow::badgeColor(booted), Theme::textTertiary());

    const auto missing =
        SimulatorRow::device(device("missing", 1, std::nullopt, false), inUse, selection, now);
    EXPECT_EQ(missing.badge, QStringLiteral("Runtime missing"));
    EXPECT_FALSE(missing.inUse);
    EXPECT_TRUE(missing.selected);
    EXPECT_EQ(SimulatorRow::badgeColor(missing), Theme::danger());
    EXPECT_EQ(missing.detail, QStringLiteral("iOS 17.2 · Never opened"));

    // Just as unavailable as the one before, yet the in-use reason wins over "Runtime missing",
    // and the colour changes from danger to success.
    const auto paired = SimulatorRow::device(device("paired", 1, std::nullopt, false), inUse, selection, now);
    EXPECT_EQ(paired.badge, QStringLiteral("Paired with Watch"));
    EXPECT_EQ(SimulatorRow::badgeColor(paired), Theme::success());

    const auto xcode = SimulatorRow::runtime(runtime("xcode", 1, false), inUse, selection, now);
    EXPECT_TRUE(xcode.locked);
    EXPECT_EQ(SimulatorRow::badgeColor(xcode), Theme::textTertiary());
    EXPECT_EQ(xcode.symbol, "square.stack.3d.up.fill");
    EXPECT_EQ(SimulatorRow::runtime(runtime("plain", 1), inUse, selection, now).badge, std::nullopt);

    // A scale of zero must give an empty meter and not a division by zero; otherwise the result is
    // the plain share, 5 of 10 being 0.5.
    EXPECT_EQ(SimulatorRow::meterFraction(5, 0), 0);
    EXPECT_EQ(SimulatorRow::meterFraction(5, 10), 0.5);
}

// simulatorDevicesOp gets no answer here because the listing differs from test to test.
// deleteSimulatorsOp has none either, so a deletion stays pending until the test calls finish() or
// fail(), which leaves time to look at the working page.
class SimulatorsPageTest : public ModelFixture {
  protected:
    SimulatorsPageTest() {
        make();
        engine.simulatorsAvailableOp.answer = true;
        engine.simulatorSDKVersionsOp.answer = std::set<std::string>{};
        engine.simulatorRuntimesOp.answer = std::vector<SimulatorRuntime>{};
        engine.deleteSimulatorRuntimeOp.answer = std::monostate{};
    }

    // daysAgo(3) is clock minus 259'200 seconds, which the model words as "Used 3 days ago".
    Wrenbase::Date daysAgo(std::int64_t days) const { return clock - std::chrono::seconds(days * day); }

    static void show(QWidget& page) {
        // Still glyphs: the test is about the page, not its animation.
        MotionPreference{.enabled = false}.apply(&page);
        // Lets show() run its normal course, so that isVisible() can be true and the page starts
        // loading, without a window appearing on the desktop.
        page.setAttribute(Qt::WA_DontShowOnScreen, true);
        page.resize(851, 740);
        page.show();
    }

    void failListing() {
        engine.simulatorDevicesOp.answer.reset();
        engine.simulatorDevicesOp.error = std::make_exception_ptr(std::runtime_error("simctl list failed"));
    }

    // Presses Delete and confirms.
    void confirmDelete(SimulatorsPage& page) {
        ASSERT_TRUE(page.deleteButton()->isEnabled());
        page.deleteButton()->click();
        // confirmation() is null until the dialog is open, and that may come after click() has
        // returned.
        ASSERT_TRUE(waitFor([&] { return page.confirmation() != nullptr; }));
        acceptToolConfirmation(page.confirmation());
    }
};

TEST_F(SimulatorsPageTest, FirstLoadBadgesPrunesAndPreselectsTheAbandonedDevices) {
    // Never opened and without its runtime, just like "broken" below. The pairing alone marks it
    // as in use and keeps it out of the preselection.
    auto paired = device("paired", 100, std::nullopt, false);
    paired.pairedWith = "Apple Watch";
    // The page itself ticks "old", unused for 45 days, and "broken", whose runtime is missing.
    // "recent" was used 3 days ago, "never" has a runtime but no date to judge by, and "booted" is
    // running, which outweighs its 40 days. The list is not in order of size, so the order checked
    // below comes from the page.
    engine.simulatorDevicesOp.answer =
        std::vector<SimulatorDevice>{device("old", 300, daysAgo(45)),
                                     device("recent", 200, daysAgo(3)),
                                     device("broken", 50, std::nullopt, false),
                                     device("never", 10, std::nullopt),
                                     paired,
                                     device("booted", 900, daysAgo(40), true, true)};
    engine.simulatorRuntimesOp.answer =
        std::vector<SimulatorRuntime>{runtime("R1", 4'000), runtime("R2", 5'000, false)};
    // A selection from before the load is pruned, not replaced: R1 stays, "booted" and R2 go
    // because they are locked, and "gone" because no list holds it. The preselected devices are
    // then added to R1.
    model->setSimulatorSelection({"booted", "R1", "R2", "gone"});

    SimulatorsPage page(*model);
    show(page);
    EXPECT_EQ(page.emptyText(), QStringLiteral("Asking Xcode for simulators…"));
    EXPECT_EQ(page.scaffold()->bigText()->text(), QStringLiteral("Measuring…"));
    ASSERT_TRUE(waitFor([&] { return model->simulatorDevices().has_value(); }));
    settle();

    EXPECT_EQ(model->simulatorSelection(), (IdentifierSet{"R1", "broken", "old"}));
    EXPECT_EQ(model->simulatorInUse().at("booted"), "Running now");
    EXPECT_EQ(model->simulatorInUse().at("recent"), "Used 3 days ago");
    EXPECT_TRUE(model->simulatorInUse().contains("paired"));
    EXPECT_EQ(model->simulatorInUse().at("R2"), "Comes with Xcode");
    EXPECT_EQ(page.sectionTitles(), (QStringList{"Devices", "Runtimes"}));
    // Each section by size, largest first.
    std::vector<std::string> order;
    for (auto* row : page.rows()) {
        order.push_back(row->values().identifier);
    }
    // Devices come first with 900, 300, 200, 100, 50 and 10 bytes, then the runtimes with 5'000
    // and 4'000, so a large runtime doesn't move above a small device.
    EXPECT_EQ(order,
              (std::vector<std::string>{"booted", "old", "recent", "paired", "broken", "never", "R2", "R1"}));
    EXPECT_EQ(page.selectedBytes(), 300 + 50 + 4'000);
    EXPECT_EQ(page.deleteTitle(), QStringLiteral("Delete %1").arg(formatBytes(4'350)));
    EXPECT_TRUE(page.shutDownButton()->isVisible());
    EXPECT_EQ(page.confirmTitle(), QStringLiteral("Delete %1 of simulators?").arg(formatBytes(4'350)));
    EXPECT_EQ(page.confirmMessage(),
              QStringLiteral("Their apps and data are deleted for good. This can't be undone."));

    // A locked row ignores clicks; another one toggles.
    QTest::mouseClick(page.rows()[0], Qt::LeftButton);
    // rows()[2] is "recent": in use but not locked, so it can be ticked by hand. The confirmation
    // then counts it in an extra sentence.
    QTest::mouseClick(page.rows()[2], Qt::LeftButton);
    EXPECT_EQ(model->simulatorSelection(), (IdentifierSet{"R1", "broken", "old", "recent"}));
    EXPECT_TRUE(page.rows()[2]->checkBox()->state() == CheckBox::State::on);
    EXPECT_EQ(page.confirmMessage(),
              QStringLiteral("1 of them is still in use. Their apps and data are deleted for "
                             "good. This can't be undone."));
}

TEST_F(SimulatorsPageTest, EmptyStatesSayWhetherXcodeIsThere) {
    engine.simulatorDevicesOp.answer = std::vector<SimulatorDevice>{};
    for (const bool available : {false, true}) {
        engine.simulatorsAvailableOp.answer = available;
        // Takes back the answer of the round before. Otherwise the wait below would pass at once
        // and the page would start from a list it already has.
        model->setSimulatorDevices(std::nullopt);
        SimulatorsPage page(*model);
        show(page);
        ASSERT_TRUE(waitFor([&] { return model->simulatorDevices().has_value(); }));
        settle();
        EXPECT_EQ(page.emptyText(),
                  available ? QStringLiteral("No simulators on this computer.")
                            : QStringLiteral("Simulators come with Xcode, which isn't installed on "
                                             "this computer."));
        EXPECT_FALSE(page.scaffold()->detailLabel()->isVisible());
        EXPECT_EQ(page.deleteButton()->text(), QStringLiteral("Delete"));
        EXPECT_FALSE(page.deleteButton()->isEnabled());
        EXPECT_FALSE(page.scaffold()->glyph()->frame().scanning);
    }
}

TEST_F(SimulatorsPageTest, DeletionReportsWhatTheReloadedListsNoLongerHold) {
    engine.simulatorDevicesOp.answer = std::vector<SimulatorDevice>{device("A", 1'000'000, daysAgo(90)),
                                                                    device("B", 2'000'000, daysAgo(90))};
    engine.simulatorRuntimesOp.answer = std::vector<SimulatorRuntime>{runtime("R", 5'000'000)};
    SimulatorsPage page(*model);
    show(page);
    ASSERT_TRUE(waitFor([&] { return model->simulatorSelection() == IdentifierSet{"A", "B"}; }));
    settle();
    page.toggleSelection("R");

    confirmDelete(page);
    // Waiting for the pending call proves that the listing before the deletion is done; it must
    // still see A, B and R.
    ASSERT_TRUE(waitFor([&] { return engine.deleteSimulatorsOp.pendingCount() == 1; }));
    EXPECT_TRUE(page.isWorking());
    EXPECT_FALSE(page.deleteButton()->isEnabled());
    EXPECT_EQ(std::get<0>(engine.deleteSimulatorsOp.calls.back()), (std::vector<std::string>{"A", "B"}));
    // A was refused; B and the runtime went.
    engine.simulatorDevicesOp.answer = std::vector<SimulatorDevice>{device("A", 1'000'000, daysAgo(90))};
    engine.simulatorRuntimesOp.answer = std::vector<SimulatorRuntime>{};
    // Has to come after the new answers, as the page lists again once the deletion has ended.
    engine.deleteSimulatorsOp.fail(SimulatorError({"A"}));
    ASSERT_TRUE(waitFor([&] { return !page.isWorking(); }));
    EXPECT_EQ(engine.deleteSimulatorRuntimeOp.calls.size(), 1u);
    // The amount is the difference between the lists before and after: B's 2'000'000 and R's
    // 5'000'000 are gone, while A is still there and doesn't count.
    EXPECT_EQ(*page.notice(),
              QStringLiteral("Freed %1; 1 item was refused by simctl.").arg(formatBytes(7'000'000)));
    EXPECT_TRUE(model->simulatorSelection().empty());
    EXPECT_EQ(page.burst(), 1);
}

TEST_F(SimulatorsPageTest, AListingThatFailsBeforeDeletingDeletesNothingAndKeepsTheTicks) {
    engine.simulatorDevicesOp.answer = std::vector<SimulatorDevice>{device("A", 1'000'000, daysAgo(90))};
    SimulatorsPage page(*model);
    show(page);
    ASSERT_TRUE(waitFor([&] { return model->simulatorSelection() == IdentifierSet{"A"}; }));
    settle();

    // Set after the first load, so it hits the listing that the page makes between the
    // confirmation and the deletion.
    failListing();
    confirmDelete(page);
    ASSERT_TRUE(waitFor([&] { return !page.isWorking() && page.notice().has_value(); }));
    EXPECT_TRUE(engine.deleteSimulatorsOp.calls.empty());
    EXPECT_EQ(*page.notice(), QStringLiteral("The simulators could not be listed, so nothing was deleted."));
    EXPECT_EQ(model->simulatorSelection(), IdentifierSet{"A"});
    EXPECT_EQ(model->simulatorDevices()->size(), 1u);
    EXPECT_EQ(page.burst(), 0);
}

TEST_F(SimulatorsPageTest, AListingThatFailsAfterDeletingReportsNoFreedAmount) {
    engine.simulatorDevicesOp.answer =
        std::vector<SimulatorDevice>{device("A", 1'000'000, daysAgo(90)), device("B", 2'000'000, daysAgo(1))};
    SimulatorsPage page(*model);
    show(page);
    ASSERT_TRUE(waitFor([&] { return model->simulatorSelection() == IdentifierSet{"A"}; }));
    settle();

    struct Case {
        std::exception_ptr deletion;
        QString notice;
    };
    const Case cases[] = {
        {nullptr,
         QStringLiteral("Deleted. The simulators could not be listed again, so the space freed is unknown.")},
        {std::make_exception_ptr(SimulatorError({"A"})),
         QStringLiteral(
             "1 item was refused by simctl. The simulators could not be listed again, so the space freed "
             "is unknown.")},
    };
    // Both rounds share one page. The second can confirm again without a tick of its own because
    // the first left A selected.
    for (const auto& c : cases) {
        // The failure set in the round before is undone first, or the listing before the deletion
        // would fail and nothing would be deleted.
        engine.simulatorDevicesOp.error = nullptr;
        engine.simulatorDevicesOp.answer = std::vector<SimulatorDevice>{device("A", 1'000'000, daysAgo(90)),
                                                                        device("B", 2'000'000, daysAgo(1))};
        confirmDelete(page);
        ASSERT_TRUE(waitFor([&] { return engine.deleteSimulatorsOp.pendingCount() == 1; }));
        // Must wait for the pending deletion: set any earlier, it would break the listing before
        // it instead of the one after.
        failListing();
        if (c.deletion) {
            engine.deleteSimulatorsOp.fail(c.deletion);
        } else {
            engine.deleteSimulatorsOp.finish();
        }
        ASSERT_TRUE(waitFor([&] { return !page.isWorking(); }));
        EXPECT_EQ(*page.notice(), c.notice);
        EXPECT_EQ(page.barNote()->text(), c.notice);
        // The ticks stay and the stale lists are not taken for the truth.
        EXPECT_EQ(model->simulatorSelection(), IdentifierSet{"A"});
        EXPECT_EQ(model->simulatorDevices()->size(), 2u);
    }
}

TEST_F(SimulatorsPageTest, AFirstListingThatFailsSaysSoInsteadOfAskingForever) {
    failListing();
    SimulatorsPage page(*model);
    show(page);
    // Waits for the text, since a failed listing leaves the model's devices unset and a wait for
    // them would run out.
    ASSERT_TRUE(
        waitFor([&] { return page.emptyText() == QStringLiteral("The simulators could not be listed."); }));
    EXPECT_FALSE(model->simulatorDevices().has_value());
    EXPECT_FALSE(page.scaffold()->glyph()->frame().scanning);

    // A rescan clears nothing more; the next good listing shows the lists and drops the failure line.
    engine.simulatorDevicesOp.error = nullptr;
    engine.simulatorDevicesOp.answer = std::vector<SimulatorDevice>{device("A", 10, daysAgo(1))};
    page.load(false);
    ASSERT_TRUE(waitFor([&] { return model->simulatorDevices().has_value(); }));
    settle();
    EXPECT_FALSE(page.notice().has_value());
    EXPECT_EQ(page.rows().size(), 1u);
}
