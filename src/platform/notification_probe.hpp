#pragma once

// Whether the desktop can show notifications at all, asked before the page offers them.

#include <functional>

namespace tarvello::platform {

class NotificationProbe {
public:
    virtual ~NotificationProbe() = default;
    // Main thread. Calls `done` once, on the main thread, with whether a notification service is
    // there; the question never blocks the main loop.
    virtual void probe(std::function<void(bool available)> done) = 0;
};

}
