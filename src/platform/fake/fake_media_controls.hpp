/*
 * Keeps the calls made to it in memory: an accepted call is appended to a public list or counted,
 * and two switches turn calls into an error result or an exception. Nothing is locked, so it suits
 * one thread at a time.
 */
#pragma once

// Media controls that record what the host showed, and whose calls can be made to fail.

#include "platform/media_controls.hpp"

#include <stdexcept>
#include <vector>

namespace tarvello::platform {

class FakeMediaControls final : public MediaControls {
public:
    struct Playback {
        PlaybackStatus status;
        uint64_t position_ms;

        bool operator==(const Playback&) const = default;
    };

    Result<void> set_metadata(const MediaMetadata& value) override
    {
        // Tested before storing, so a refused call leaves no record.
        if (fail_metadata)
            return make_error("media", "metadata refused");
        metadata.push_back(value);
        return {};
    }

    Result<void> set_playback(PlaybackStatus status, uint64_t position_ms) override
    {
        if (throw_on_playback)
            throw std::runtime_error("controls broke");
        playback.push_back({ status, position_ms });
        return {};
    }

    Result<void> clear() override
    {
        if (throw_on_playback)
            throw std::runtime_error("controls broke");
        ++clears;
        return {};
    }

    std::vector<MediaMetadata> metadata;
    std::vector<Playback> playback;
    size_t clears { 0 };
    bool fail_metadata { false };
    // Makes clear() throw as well, so `clears` counts only calls that got through.
    bool throw_on_playback { false };
};

}
