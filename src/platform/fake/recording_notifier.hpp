#pragma once

// A notifier that records every toast it is asked to show and lets the test decide what
// becomes of each. Usable from any thread.

#include "platform/notifier.hpp"

#include <mutex>
#include <utility>
#include <vector>

namespace tarvello::platform {

class RecordingNotifier final : public Notifier {
public:
    void show(ToastContent content, ShownHandler on_shown, OutcomeHandler on_outcome) override
    {
        std::optional<std::string> failure;
        {
            std::lock_guard lock(m_mutex);
            m_shown.push_back(content);
            failure = fail_with;
            m_outcomes.push_back(failure ? nullptr : std::move(on_outcome));
        }
        if (failure)
            on_shown(make_error("notifier", *failure));
        else
            on_shown({});
    }

    std::vector<ToastContent> shown() const
    {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }

    // Reports the outcome of the `index`th toast; only its first outcome reaches the host.
    void resolve(std::size_t index, const ToastOutcome& outcome)
    {
        OutcomeHandler handler;
        {
            std::lock_guard lock(m_mutex);
            if (index < m_outcomes.size())
                handler = std::exchange(m_outcomes[index], nullptr);
        }
        if (handler)
            handler(outcome);
    }

    // Set before `show` to make the service refuse toasts with this text.
    std::optional<std::string> fail_with;

private:
    mutable std::mutex m_mutex;
    std::vector<ToastContent> m_shown;
    std::vector<OutcomeHandler> m_outcomes;
};

}
