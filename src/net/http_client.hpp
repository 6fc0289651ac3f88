#pragma once

// The HTTP client behind `shared_http_client()`: redirects, name resolution through the
// address-preferring resolver, and per-request deadlines over the host's one transport.

#include "net/curl_multi.hpp"
#include "net/http.hpp"
#include "net/preferred_address.hpp"
#include "net/url.hpp"

#include <string>
#include <vector>

namespace tarvello::net {

struct HttpClientSettings {
    TransportSettings transport;
    int max_redirects { 10 };
    // Origins ("http://host:port") a redirect may lead to although they are not https.
    std::vector<std::string> plain_redirect_origins;
};

class HttpClient final : public HttpTransport {
public:
    // `preferred` orders the look-ups and takes the answering addresses; it and `transport` must
    // outlive the client.
    HttpClient(HttpClientSettings settings, HostLookup lookup, PreferredAddress& preferred,
        CurlMulti& transport = shared_curl_multi());

    boost::asio::awaitable<Result<HttpResponse>> send(HttpRequest request) override;

private:
    boost::asio::awaitable<Result<Exchange>> prepare(const HttpRequest& request, const Url& url,
        std::chrono::steady_clock::time_point deadline);
    bool may_follow(const Url& target) const;

    HttpClientSettings m_settings;
    PreferredAddressResolver m_resolver;
    PreferredAddress* m_preferred;
    CurlMulti* m_transport;
};

// How a request changes when it follows a redirect answer of `status` from `from` to `to`:
// 303 (and 301/302 after a POST) turn into a body-less GET; leaving the first request's origin
// drops "authorization", the body and its "content-type".
void rewrite_for_redirect(HttpRequest& request, int status, const Url& first, const Url& to);

// Whether curl sends a request for `url` through a proxy, by the environment it reads
// ("http_proxy", "https_proxy", "all_proxy" and their exceptions in "no_proxy"); `env` looks a
// variable up.
bool goes_through_proxy(const Url& url, const std::function<const char*(const char*)>& env);
bool is_redirect_status(int status);

}
