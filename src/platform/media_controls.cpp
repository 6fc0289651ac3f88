/*
 * Translates media actions to and from their text names through one table, so both directions
 * agree.
 */
#include "platform/media_controls.hpp"

#include <array>
#include <utility>

namespace tarvello::platform {

namespace {

constexpr std::array<std::pair<MediaAction, std::string_view>, 6> kActionNames { {
    { MediaAction::Play, "play" },
    { MediaAction::Pause, "pause" },
    { MediaAction::Stop, "stop" },
    { MediaAction::Toggle, "toggle" },
    { MediaAction::Next, "next" },
    { MediaAction::Previous, "previous" },
} };

}

std::string_view media_action_name(MediaAction action)
{
    for (auto [value, name] : kActionNames) {
        if (value == action)
            return name;
    }
    // Reached only by an enum value outside the table; the empty view is a name that no entry has.
    return {};
}

std::optional<MediaAction> parse_media_action(std::string_view name)
{
    for (auto [value, text] : kActionNames) {
        if (text == name)
            return value;
    }
    return std::nullopt;
}

}
