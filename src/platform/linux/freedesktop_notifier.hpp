#pragma once

// Toasts on Linux: the freedesktop notification service on the session bus. Each toast carries
// a "default" action, so a click on its body comes back as ActionInvoked; NotificationClosed
// reports the dismissals. One listener on the service's signals settles every pending toast.

#include "platform/notifier.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tarvello::platform::freedesktop {

// The action a click on the toast's body invokes.
inline constexpr std::string_view kDefaultAction = "default";

// The outcomes the service's two signals stand for.
ToastOutcome outcome_of_action(std::string_view action_key);
ToastOutcome outcome_of_close(std::uint32_t reason);

// A title or body as sent: valid UTF-8, and escaped when the service reads markup in it
// (it advertises "body-markup"), so the service shows it as the plain text it is.
std::string notification_text(std::string_view text, bool service_reads_markup);

// The summary and body as sent. The summary is plain text by the specification, so only the
// body is ever escaped.
struct NotificationTexts {
    std::string summary;
    std::string body;

    bool operator==(const NotificationTexts&) const = default;
};
NotificationTexts notification_texts(std::string_view title, std::string_view body, bool service_reads_markup);

class FreedesktopNotifier final : public Notifier {
public:
    explicit FreedesktopNotifier(NotifierOptions options);
    ~FreedesktopNotifier() override;

    void show(ToastContent content, ShownHandler on_shown, OutcomeHandler on_outcome) override;

private:
    struct Dispatcher;
    std::shared_ptr<Dispatcher> m_dispatcher;
};

}
