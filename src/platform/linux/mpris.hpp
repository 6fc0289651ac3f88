#pragma once

// The media controls on Linux: an MPRIS 2 player on the session bus, which desktops drive with
// the media keys and show in their media overlays.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvello::platform::mpris {

// What a Seek or SetPosition call asks of the page.
struct SeekOutcome {
    enum class Kind {
        Ignore,
        Seek,
        Next,
    };
    Kind kind { Kind::Ignore };
    uint64_t position_ms { 0 };

    bool operator==(const SeekOutcome&) const = default;
};

// Seek(offset): a target before the start seeks to the start, one past the end of a track of known
// length goes to the next track.
SeekOutcome seek_by(int64_t position_us, int64_t offset_us, std::optional<int64_t> length_us);
// SetPosition(track, position): ignored for another (stale) track, a negative position, or one
// past the end of a track of known length.
SeekOutcome seek_to(std::string_view requested_track, std::string_view current_track, int64_t position_us,
    std::optional<int64_t> length_us);

// Milliseconds as MPRIS microseconds, saturating instead of overflowing.
int64_t to_microseconds(uint64_t milliseconds);

}
