/*
 * Turns one `HttpRequest` into a chain of transport exchanges, one for each redirect hop, under a
 * single deadline. For each hop `send` has `prepare` check the headers, resolve the host and work
 * out the time left, then awaits the transport. A redirect answer is checked by `may_follow`, and
 * `rewrite_for_redirect` changes the request before the next round. The client shares the
 * remembered address with its resolver: look-ups read it, and the head callback of an exchange may
 * update it from the I/O thread.
 */
#include "net/http_client.hpp"

#include "config/build_settings.hpp"
#include "lib/uri.hpp"
#include "net/errors.hpp"

#include <algorithm>
#include <cstdlib>

namespace tarvello::net {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The cast cuts towards zero, so 0.6 ms left counts as 0. Callers must treat zero or less as
// expired, because a zero timeout in an `Exchange` means no limit at all.
milliseconds remaining(Clock::time_point deadline)
{
    return std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
}

// Builds the form "host:443:first,[second]", with IPv6 addresses in brackets so that their colons
// are not taken for separators. The order of `addresses` is kept, which is how the preferred one
// stays in front.
std::string resolve_entry(const Url& url, const std::vector<IpAddress>& addresses)
{
    std::string entry = url.host + ":" + std::to_string(url.port) + ":";
    for (size_t i = 0; i < addresses.size(); ++i) {
        if (i > 0)
            entry += ',';
        const auto& address = addresses[i];
        entry += address.is_v6() ? "[" + format_ip_address(address) + "]" : format_ip_address(address);
    }
    return entry;
}

// A line break inside a name or value would start a further header line in the request, and a NUL
// would end a C string early.
bool has_line_break(const HeaderField& field)
{
    auto bad = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
    return std::ranges::any_of(field.name, bad) || std::ranges::any_of(field.value, bad);
}

void drop_header(Headers& headers, std::string_view name)
{
    std::erase_if(headers, [&](const HeaderField& field) { return ascii_iequals(field.name, name); });
}

}

// A variable that is set but empty counts as unset, so the search moves on to the next name. An
// entry in the exceptions matches the host itself and its subdomains, without regard to case.
bool goes_through_proxy(const Url& url, const std::function<const char*(const char*)>& env)
{
    auto first_set = [&](std::initializer_list<const char*> names) -> std::string_view {
        for (const char* name : names) {
            const char* value = env(name);
            if (value && *value)
                return value;
        }
        return {};
    };
    // curl's own order; it reads "http_proxy" only in lower case.
    auto proxy = url.scheme == "https" ? first_set({ "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
                                       : first_set({ "http_proxy", "all_proxy", "ALL_PROXY" });
    if (proxy.empty())
        return false;
    std::string_view exceptions = first_set({ "no_proxy", "NO_PROXY" });
    std::string host = url.host;
    // The exceptions are compared with the bare address, so the brackets of an IPv6 host come off
    // first.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    while (!exceptions.empty()) {
        auto comma = exceptions.find(',');
        auto entry = exceptions.substr(0, comma);
        exceptions = comma == std::string_view::npos ? std::string_view {} : exceptions.substr(comma + 1);
        while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t'))
            entry.remove_prefix(1);
        while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t'))
            entry.remove_suffix(1);
        if (entry == "*")
            return false;
        // A leading dot makes no difference: ".svc.test" and "svc.test" cover the same hosts.
        if (!entry.empty() && entry.front() == '.')
            entry.remove_prefix(1);
        if (entry.empty())
            continue;
        std::string_view name = host;
        if (ascii_iequals(name, entry))
            return false;
        // The character before the suffix must be a dot. With the entry "svc.test" (8 characters),
        // "api.svc.test" (12) has its dot at index 3 and matches, while "mysvc.test" (10) has 'y'
        // at index 1 and does not.
        if (name.size() > entry.size() && name[name.size() - entry.size() - 1] == '.'
            && ascii_iequals(name.substr(name.size() - entry.size()), entry))
            return false;
    }
    return true;
}

bool is_redirect_status(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Works on the request in place, so what one hop drops stays dropped on later hops, even if they
// lead back to the first origin. A 307 or 308 keeps the method; within the first origin it keeps
// the body too.
void rewrite_for_redirect(HttpRequest& request, int status, const Url& first, const Url& to)
{
    bool becomes_get = (status == 303 && request.method != "HEAD") || ((status == 301 || status == 302) && request.method == "POST");
    if (becomes_get) {
        request.method = "GET";
        request.body.clear();
        drop_header(request.headers, "content-type");
    }
    // The comparison is with the first URL of the chain, not with the previous hop.
    if (!same_origin(first, to)) {
        // The bearer token and whatever the page sent are meant for the service alone.
        drop_header(request.headers, "authorization");
        drop_header(request.headers, "content-type");
        request.body.clear();
    }
}

HttpClient::HttpClient(HttpClientSettings settings, HostLookup lookup, PreferredAddress& preferred, CurlMulti& transport)
    : m_settings(std::move(settings))
    , m_resolver(std::move(lookup), preferred)
    , m_preferred(&preferred)
    , m_transport(&transport)
{
}

// An https target always passes. Any other must have the same origin as a listed entry; an entry
// that does not parse matches nothing.
bool HttpClient::may_follow(const Url& target) const
{
    if (target.scheme == "https")
        return true;
    auto origin = origin_of(target);
    return std::ranges::any_of(m_settings.plain_redirect_origins, [&](const std::string& allowed) {
        auto parsed = parse_url(allowed);
        return parsed && origin_of(*parsed) == origin;
    });
}

// Builds the exchange for one hop. `request` and `url` are references held across a suspension, so
// the caller must keep both alive until the result is in, as `send` does by awaiting it at once.
boost::asio::awaitable<Result<Exchange>> HttpClient::prepare(const HttpRequest& request, const Url& url, Clock::time_point deadline)
{
    if (std::ranges::any_of(request.headers, has_line_break))
        co_return Error(errors::kHeaderLineBreak);
    Exchange exchange;
    auto started = Clock::now();
    // Through a proxy the proxy resolves the name (it may be the only one that can), and the
    // address that answers is the proxy's, not the service's.
    bool proxied = goes_through_proxy(url, [](const char* name) { return std::getenv(name); });
    if (!proxied && !is_ip_literal(url.host)) {
        auto addresses = co_await m_resolver.resolve(url.host);
        if (!addresses)
            co_return addresses.error();
        if (addresses->empty())
            co_return Error(errors::kNoAddress);
        exchange.resolve_entry = resolve_entry(url, *addresses);
    }
    // The look-up is part of setting up the connection, so it spends the same budget.
    auto connect_budget = m_settings.transport.connect_timeout - std::chrono::duration_cast<milliseconds>(Clock::now() - started);
    auto left = remaining(deadline);
    // Both values must be positive here, since a zero timeout would lift the limit instead of
    // ending the request.
    if (connect_budget <= milliseconds(0) || left <= milliseconds(0))
        co_return Error(errors::kTimedOut);
    exchange.method = request.method;
    exchange.url = url.text;
    exchange.settings = m_settings.transport;
    exchange.headers = request.headers;
    if (request.method != "GET" && request.method != "HEAD")
        exchange.body = request.body;
    // With a 3000 ms set-up limit, a look-up of 800 ms leaves 2200 ms; if only 1500 ms remain to
    // the deadline, the connection gets 1500 ms.
    exchange.connect_timeout = std::min(connect_budget, left);
    exchange.timeout = left;
    if (request.remember_address && !proxied) {
        auto* preferred = m_preferred;
        // Runs on the I/O thread, so it must not wait for long; `remember` leaves the disk write
        // to its own thread. The pointer is copied into the callback, which therefore does not
        // depend on the client object.
        exchange.on_head = [preferred](int status, const std::string& address) {
            if (is_redirect_status(status))
                return;
            if (auto parsed = parse_ip_address(address))
                preferred->remember(*parsed);
        };
    }
    co_return exchange;
}

// The deadline is fixed once, before the first hop, so redirects do not extend it. `request` is
// the coroutine's own copy, which lets each hop rewrite it, while `first` stays unchanged for the
// origin check.
boost::asio::awaitable<Result<HttpResponse>> HttpClient::send(HttpRequest request)
{
    auto deadline = Clock::now() + request.timeout;
    auto first = parse_url(request.url);
    if (!first)
        co_return Error(errors::kNotHttpUrl);
    Url url = *first;
    for (int redirects = 0;; ++redirects) {
        auto exchange = co_await prepare(request, url, deadline);
        if (!exchange)
            co_return exchange.error();
        auto answer = co_await m_transport->perform(std::move(*exchange));
        if (!answer)
            co_return answer.error();
        // A redirect status without a target cannot be followed and goes back to the caller as an
        // ordinary answer.
        if (!is_redirect_status(answer->status) || answer->redirect_url.empty())
            co_return HttpResponse { answer->status, std::move(answer->headers), std::move(answer->body), std::move(answer->remote_address) };
        // Checked before following: with a limit of 10, ten redirects are followed and the
        // eleventh redirect answer is an error.
        if (redirects == m_settings.max_redirects)
            co_return Error(errors::kTooManyRedirects);
        auto next = parse_url(answer->redirect_url);
        if (!next || !may_follow(*next))
            co_return Error(errors::kInsecureRedirect);
        rewrite_for_redirect(request, answer->status, *first, *next);
        url = std::move(*next);
    }
}

namespace {

HttpClientSettings shared_settings()
{
    HttpClientSettings settings;
    settings.transport.user_agent = std::string(config::build::kClientName);
    // Only a plain http origin needs listing, as `may_follow` accepts https anyway.
    if (config::build::kTestHooks && std::string_view(config::build::kServiceOrigin).starts_with("http://"))
        settings.plain_redirect_origins.emplace_back(config::build::kServiceOrigin);
    return settings;
}

}

HttpTransport& shared_http_client()
{
    // The address store is built before the transport, so it is gone only after the transport's
    // thread, which may still report an answering address to it while the run ends.
    auto& preferred = preferred_address();
    static HttpClient client(shared_settings(), system_host_lookup(), preferred, shared_curl_multi());
    return client;
}

}
