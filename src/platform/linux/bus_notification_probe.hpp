#pragma once

// The notification probe on Linux: notifications are there exactly when the session bus has a
// freedesktop notification service, one that is running or one the bus can start. Nothing else
// asks the user.

#include "platform/notification_probe.hpp"

namespace tarvello::platform {

class BusNotificationProbe final : public NotificationProbe {
public:
    void probe(std::function<void(bool available)> done) override;
};

}
