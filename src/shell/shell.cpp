/*
 * Implements the answer-once handles for commands and scheme requests, window lookup for events,
 * and the plugin descriptions. Copies of a handle share one state whose atomic flag lets a single
 * call through, whichever thread makes it. The two differ at the end: an unsettled command is
 * rejected when its state dies, while an unanswered scheme request gets no reply from here.
 */
#include "shell/shell.hpp"

#include "lib/uri.hpp"

#include <atomic>
#include <mutex>

namespace tarvello::shell {

struct Resolver::State {
    Reply reply;
    std::atomic<bool> settled { false };

    // The last copy went away unsettled (a task dropped, a pool stopped): the page's promise is
    // rejected rather than left waiting for ever.
    ~State()
    {
        if (!settled.exchange(true) && reply) {
            // An exception leaving a destructor would end the program, so whatever the callback
            // throws is dropped.
            try {
                reply(false, Json(std::string(kUnansweredCommand)));
            } catch (...) {
            }
        }
    }
};

Resolver::Resolver(Reply reply)
    : m_state(std::make_shared<State>())
{
    m_state->reply = std::move(reply);
}

void Resolver::resolve(Json value) const
{
    // The exchange sets the flag and reads its old value in one step, so of two racing calls only
    // one sees false. A default-made resolver has no state and ignores the call.
    if (m_state && !m_state->settled.exchange(true))
        m_state->reply(true, std::move(value));
}

void Resolver::reject(Json value) const
{
    if (m_state && !m_state->settled.exchange(true))
        m_state->reply(false, std::move(value));
}

struct SchemeResponder::State {
    Respond respond;
    std::atomic<bool> answered { false };
};

SchemeResponder::SchemeResponder(Respond respond)
    : m_state(std::make_shared<State>())
{
    m_state->respond = std::move(respond);
}

void SchemeResponder::respond(SchemeResponse response) const
{
    if (m_state && !m_state->answered.exchange(true))
        m_state->respond(std::move(response));
}

bool AppHandle::emit_to(std::string_view label, std::string_view event, const Json& payload)
{
    auto window = get_window(label);
    // Without such a window the event is not sent and the answer is false.
    return window && window->emit(event, payload);
}

Plugin single_instance_plugin(SecondInstanceHandler on_second_instance)
{
    // Plugin functions only fill in a description; hooks a kind does not use stay empty.
    return { PluginKind::SingleInstance, "single-instance", std::move(on_second_instance), {} };
}

Plugin deep_link_plugin()
{
    return { PluginKind::DeepLink, "deep-link", {}, {} };
}

Plugin own_plugin(std::string name, NavigationHook on_navigation)
{
    return { PluginKind::Own, std::move(name), {}, std::move(on_navigation) };
}

Plugin opener_plugin()
{
    return { PluginKind::Opener, "opener", {}, {} };
}

Plugin notification_plugin()
{
    return { PluginKind::Notification, "notification", {}, {} };
}

Plugin os_info_plugin()
{
    return { PluginKind::OsInfo, "os", {}, {} };
}

Plugin process_plugin()
{
    return { PluginKind::Process, "process", {}, {} };
}

}
