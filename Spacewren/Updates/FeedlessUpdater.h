#pragma once

#include "Platform/UserDefaults.h"
#include "Spacewren/Updates/Updater.h"

namespace Spacewren {

// The updater of a build that has no update feed: it can never check, so a check does nothing and the
// can-check state never changes. Its switches and last check date are kept in the user defaults under the
// `UpdaterKeys`; both switches are off until set.
class FeedlessUpdater : public Updater {
  public:
    explicit FeedlessUpdater(Platform::UserDefaults defaults);

    bool canCheckForUpdates() const override { return false; }
    std::optional<Date> lastUpdateCheckDate() const override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool value) override;
    bool automaticallyDownloadsUpdates() const override;
    void setAutomaticallyDownloadsUpdates(bool value) override;
    void checkForUpdates() override {}
    void onCanCheckChange(std::function<void()>) override {}

  private:
    Platform::UserDefaults defaults_;
};

} // namespace Spacewren
