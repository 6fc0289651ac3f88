// What the page's web view may do: where it navigates, whether it opens windows, and which
// permissions it is given.

#include "shell/gtk_internal.hpp"
#include "shell/gtk_shell_impl.hpp"

namespace tarvello::shell {

gboolean GtkWindowImpl::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* window = static_cast<GtkWindowImpl*>(self);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    bool allowed = window->m_hooks.on_navigation && window->m_hooks.on_navigation(*window, uri ? uri : "");
    // The page never gets a second window, whatever the guard says of the address.
    if (allowed && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    return TRUE;
}

GtkWidget* GtkWindowImpl::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer)
{
    return nullptr;
}

namespace {

// True for an address of the page itself: scheme "app", host "localhost".
bool is_page_address(const char* uri)
{
    if (!uri)
        return false;
    g_autoptr(GUri) parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    return parsed && g_strcmp0(g_uri_get_scheme(parsed), "app") == 0 && g_strcmp0(g_uri_get_host(parsed), "localhost") == 0;
}

} // namespace

// The web view asks before a page may show desktop notifications, and refuses by default. Our
// own page is allowed (the shell's notification service then shows them); any other origin the
// view might reach is refused. Other kinds of request keep the view's default answer.
gboolean GtkWindowImpl::on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer)
{
    if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request))
        return FALSE;
    if (is_page_address(webkit_web_view_get_uri(view)))
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    return TRUE;
}

// Desktop notifications: our own page may show them from the start; no other origin is
// listed, so any other asks and is refused by the window's permission handler.
void allow_page_notifications(WebKitWebContext* context)
{
    SecurityOriginPtr page(webkit_security_origin_new("app", "localhost", 0));
    GListPtr allowed(g_list_append(nullptr, page.get()));
    webkit_web_context_initialize_notification_permissions(context, allowed.get(), nullptr);
}

bool GtkShell::Impl::allow_navigation(GtkWindowImpl& window, const std::string& url)
{
    for (const auto& plugin : plugins) {
        if (plugin.on_navigation && !plugin.on_navigation(*this, window, url))
            return false;
    }
    return true;
}

}
