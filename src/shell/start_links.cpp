/*
 * Matches an argument against each scheme in turn, ignoring ASCII case; for "abc", "ABC:x" is a
 * link, "abc:" is not.
 */
#include "shell/start_links.hpp"

#include <glib.h>

namespace tarvello::shell {

bool LinkPlugin::is_link(const std::string& argument) const
{
    for (const auto& scheme : m_schemes) {
        if (argument.size() > scheme.size() + 1 && g_ascii_strncasecmp(argument.c_str(), scheme.c_str(), scheme.size()) == 0
            && argument[scheme.size()] == ':')
            return true;
    }
    return false;
}

}
