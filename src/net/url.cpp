/*
 * Splits a URL with libcurl's own parser and compares or prints the origins of the results.
 * parse_url owns the CURLU handle for one call and copies the parts out through url_part, so the
 * returned Url holds no libcurl memory. same_origin and origin_of rely on the lower-cased scheme
 * and host and the filled-in port that parse_url leaves.
 */
#include "net/url.hpp"

#include "lib/uri.hpp"

#include <boost/asio/ip/address.hpp>
#include <curl/curl.h>

#include <memory>

namespace tarvello::net {

namespace {

struct CurlUrlCleanup {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlCleanup>;

struct CurlFree {
    void operator()(char* text) const { curl_free(text); }
};

std::optional<std::string> url_part(CURLU* handle, CURLUPart part, unsigned flags = 0)
{
    char* raw = nullptr;
    if (curl_url_get(handle, part, &raw, flags) != CURLUE_OK)
        return std::nullopt;
    // Takes over libcurl's buffer before the copy below, which can throw; curl_free runs either
    // way.
    std::unique_ptr<char, CurlFree> owned(raw);
    return std::string(raw);
}

}

std::optional<Url> parse_url(std::string_view text)
{
    CurlUrl handle(curl_url());
    if (!handle)
        return std::nullopt;
    // curl_url_set needs a terminated string and must not see a NUL inside the text.
    std::string terminated(text);
    if (terminated.find('\0') != std::string::npos)
        return std::nullopt;
    if (curl_url_set(handle.get(), CURLUPART_URL, terminated.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    auto scheme = url_part(handle.get(), CURLUPART_SCHEME);
    auto host = url_part(handle.get(), CURLUPART_HOST);
    auto port = url_part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    auto path = url_part(handle.get(), CURLUPART_PATH);
    auto whole = url_part(handle.get(), CURLUPART_URL);
    if (!scheme || !host || !port || !path || !whole)
        return std::nullopt;
    Url url;
    url.scheme = ascii_lowercase(*scheme);
    if (url.scheme != "http" && url.scheme != "https")
        return std::nullopt;
    url.host = ascii_lowercase(*host);
    url.port = static_cast<unsigned>(std::stoul(*port));
    url.path = std::move(*path);
    // Not among the parts required above: a URL without a query is valid and leaves this nullopt.
    url.query = url_part(handle.get(), CURLUPART_QUERY);
    url.text = std::move(*whole);
    return url;
}

bool same_origin(const Url& a, const Url& b)
{
    return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

std::string origin_of(const Url& url)
{
    return url.scheme + "://" + url.host + ":" + std::to_string(url.port);
}

bool is_ip_literal(std::string_view host)
{
    // make_address takes no brackets, so "[::1]" is tested as "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    boost::system::error_code error;
    (void)boost::asio::ip::make_address(std::string(host), error);
    return !error;
}

}
