#pragma once

// The desktop's notification service: shows a toast with a title and a text and reports what
// the user did with it.

#include "lib/result.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarvello::platform {

struct ToastContent {
    // Plain text; the backend escapes it for a service that reads markup.
    std::string title;
    std::string body;
    // The application the toast belongs to (its desktop entry); the service's default when absent.
    std::optional<std::string> app_identifier;

    bool operator==(const ToastContent&) const = default;
};

enum class DismissReason {
    UserCanceled,
    ApplicationHidden,
    TimedOut,
    Unknown,
};

// The first thing that became of a shown toast.
struct ToastOutcome {
    enum class Kind {
        // A click on the toast itself.
        Clicked,
        // One of the toast's actions, named by `action`.
        Action,
        Dismissed,
    };
    Kind kind { Kind::Dismissed };
    std::string action;
    DismissReason reason { DismissReason::Unknown };

    bool operator==(const ToastOutcome&) const = default;
};

// Whether the toast appeared; the error's message is the service's own text.
using ShownHandler = std::function<void(Result<void>)>;
// Called at most once, with the toast's first outcome. Never called when the service forgets the
// toast (it went away): nothing more will come.
using OutcomeHandler = std::function<void(const ToastOutcome&)>;

class Notifier {
public:
    virtual ~Notifier() = default;
    // Main thread; both handlers are called on the main thread, `on_outcome` only after
    // `on_shown` reported success.
    virtual void show(ToastContent content, ShownHandler on_shown, OutcomeHandler on_outcome) = 0;
};

struct NotifierOptions {
    // The name people know the program by ("Tarvello").
    std::string app_name;
};

// The desktop's own service (the freedesktop notification service on Linux). It reaches the
// service only when the first toast is shown, so it may be created on any thread.
std::shared_ptr<Notifier> create_desktop_notifier(NotifierOptions options);

}
