/*
 * Builds an AppModel whose surroundings are members of the fixture: a scripted engine, in-memory
 * settings, a temporary home and a clock that stands still. A test adjusts those members, calls
 * make(), acts on the model and calls settle() or waitFor() when work is queued. The hooks read
 * access and clock at each call, so both can also be changed after make().
 */
#pragma once

#include "Spacewren/Model/AppModel.h"

#include "Support/App/RecordingNotificationCenter.h"
#include "Support/App/ScriptedEngine.h"
#include "Support/TempDir.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace TestSupport {

// A model over a scripted engine, private in-memory settings and a home folder of its own.
class ModelFixture : public ::testing::Test {
  protected:
    TempDir home;
    ScriptedEngine engine;
    Platform::UserDefaults defaults = Platform::UserDefaults::inMemory();
    std::unique_ptr<Spacewren::AppSettings> settings;
    std::shared_ptr<RecordingNotificationCenter> center = std::make_shared<RecordingNotificationCenter>();
    Wrenbase::Date clock = Wrenbase::Date(std::chrono::seconds(1'700'000'000));
    bool access = true;
    std::vector<QString> openedSettings;
    // Declared last and so destroyed first, while the engine and settings it was given still
    // exist.
    std::unique_ptr<Spacewren::AppModel> model;

    ModelFixture() {
        engine.volume = {500'000'000'000, 100'000'000'000};
        engine.capacity = 100'000'000'000;
        engine.historyOp.answer = std::vector<Wrenbase::DeletionLogEntry>{};
        // The keep list loads as empty and its saves are dropped.
        settings = std::make_unique<Spacewren::AppSettings>(
            defaults, [] { return std::vector<std::string>{}; }, [](const std::vector<std::string>&) {},
            home.path());
    }

    Spacewren::AppModel::Hooks hooks() {
        Spacewren::AppModel::Hooks hooks;
        hooks.hasFullDiskAccess = [this] { return access; };
        hooks.openPrivacySettings = [this](const QString& list) { openedSettings.push_back(list); };
        hooks.notificationCenter = center;
        hooks.home = home.path();
        hooks.applicationSupportDirectory = home / "support";
        hooks.now = [this] { return clock; };
        hooks.settleDelay = std::chrono::milliseconds(0);
        return hooks;
    }

    Spacewren::AppModel& make() {
        // A second call replaces the model, which ends references returned earlier.
        model = std::make_unique<Spacewren::AppModel>(engine, *settings, nullptr, hooks());
        settle();
        return *model;
    }

    // Lets queued continuations run.
    static void settle() {
        // One continuation may queue the next, hence several turns; the fixed number keeps endless
        // reposting from hanging a test. Deferred deletions are sent explicitly because
        // processEvents() does not deliver them.
        for (int turn = 0; turn < 20; ++turn) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    template <typename Predicate> static bool waitFor(Predicate predicate) {
        // Returns false when the predicate still fails after 20 seconds.
        return QTest::qWaitFor(predicate, 20'000);
    }

    Wrenbase::CleanupCandidate
    candidate(const std::string& relative, std::int64_t bytes, Wrenbase::CleanupKind kind,
              Wrenbase::RebuildCost cost = Wrenbase::RebuildCost::automatic) const {
        return Wrenbase::CleanupCandidate(home / relative, bytes, kind, cost);
    }

    static std::string notice(const Spacewren::AppModel& model) {
        // The placeholder lets a comparison fail readably when there is no notice.
        return model.lastNotice() ? model.lastNotice()->toStdString() : std::string("<none>");
    }
};

} // namespace TestSupport
