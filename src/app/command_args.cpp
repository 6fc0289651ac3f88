#include "app/command_args.hpp"

namespace tarvello {

Result<media::NowPlaying> ArgReader<media::NowPlaying>::read(const CommandArgs& args, std::string_view key)
{
    auto value = args.value(key);
    if (!value)
        return value.error();
    auto playing = media::now_playing_from_json(*value);
    if (!playing)
        return args.invalid(key, playing.error().message);
    return playing;
}

}
