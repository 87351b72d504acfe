#pragma once

#include "Spacewren/Desktop/NotificationCenter.h"

#include <string>
#include <vector>

namespace TestSupport {

// Keeps every notification delivered to it, in order; a test emits `activated` itself.
class RecordingNotificationCenter : public Spacewren::NotificationCenter {
  public:
    struct Notification {
        std::string identifier;
        QString title;
        QString body;
    };

    std::vector<Notification> delivered;

    void deliver(const std::string& identifier, const QString& title, const QString& body) override {
        delivered.push_back({identifier, title, body});
    }
};

} // namespace TestSupport
