// Feeds arbitrary bytes to the link reader: it must never crash, every path it routes must be
// one the page accepts, and every payload it builds must be valid JSON text.

#include "deep_link/deep_link.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace tarvello;
using namespace tarvello::deep_link;

bool is_routable_path(std::string_view path)
{
    if (path.size() < 3 || path.front() != '/')
        return false;
    auto slash = path.find('/', 1);
    if (slash == std::string_view::npos)
        return false;
    auto id = path.substr(slash + 1);
    if (id.empty() || id.size() > 200)
        return false;
    for (char c : id) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
        if (!allowed)
            return false;
    }
    return true;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto action = classify_link(text);
    if (auto* navigate = std::get_if<Navigate>(&action); navigate && !is_routable_path(navigate->path))
        std::abort();
    if (auto* callback = std::get_if<ConnectCallback>(&action)) {
        // Throws on invalid UTF-8, which the page could not receive.
        (void)connect_callback_payload(*callback).dump();
    }
    (void)form_urlencoded_pairs(text);
    for (const auto& [name, value] : form_urlencoded_pairs(text))
        (void)tarvello::Json::array({ name, value }).dump();
    return 0;
}
