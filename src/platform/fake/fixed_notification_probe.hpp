#pragma once

// A notification probe for tests: answers at once with a set value and counts the questions.

#include "platform/notification_probe.hpp"

#include <atomic>

namespace tarvello::platform {

class FixedNotificationProbe final : public NotificationProbe {
public:
    explicit FixedNotificationProbe(bool available = true)
        : available(available)
    {
    }

    void probe(std::function<void(bool available)> done) override
    {
        ++probes;
        done(available.load());
    }

    std::atomic<bool> available;
    std::atomic<int> probes { 0 };
};

}
