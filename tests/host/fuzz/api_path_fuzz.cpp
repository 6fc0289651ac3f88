// Feeds arbitrary request paths to the api proxy's path check and URL builder. Whatever they
// accept must be a URL on the service's origin whose path stays under "/api/" once decoded.

#include "api/api_scheme.hpp"
#include "net/url.hpp"
#include "lib/uri.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto [path, query] = tarvello::api::split_request_uri(input);
    if (!tarvello::api::is_safe_api_path(path))
        return 0;
    auto url = tarvello::api::build_service_url("https://tarvello.example", path, query);
    if (!url)
        return 0;
    auto parsed = tarvello::net::parse_url(*url);
    if (!parsed || parsed->scheme != "https" || parsed->host != "tarvello.example" || parsed->port != 443)
        std::abort();
    auto decoded = tarvello::percent_decode(parsed->path);
    if (!decoded || !decoded->starts_with("/api/") || decoded->find("/../") != std::string::npos
        || decoded->find("/./") != std::string::npos || decoded->ends_with("/..") || decoded->find('\\') != std::string::npos)
        std::abort();
    return 0;
}
