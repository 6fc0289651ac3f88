/*
 * Pins down, in tables, the rules a download follows for file names, storage errors and progress
 * reports. Names are made from ids by one set of functions and judged by another, and the tests
 * check that the two agree. No file or network is touched.
 */
#include "offline/download.hpp"
#include "offline/errors.hpp"
#include "offline/names.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace tarvello::offline {
namespace {

TEST(OfflineNames, SanitisesCharacterByCharacter)
{
    struct Case {
        std::string id;
        std::string song;
        std::string artwork;
    };
    const std::string long_id = std::string(150, 'a') + std::string(50, 'b');
    // Different ids can share a name: "a.b" and "a_b" both become a_b. The name is cut to 160
    // characters before the extension is added, so the long id keeps its 150 a's and 10 of its 50
    // b's. An empty id leaves just the extension.
    const std::vector<Case> cases {
        { "A/b c.mp3", "A_b_c_mp3.audio", "A_b_c_mp3.art" },
        { "abc-XYZ-09", "abc-XYZ-09.audio", "abc-XYZ-09.art" },
        { "a.b", "a_b.audio", "a_b.art" },
        { "a_b", "a_b.audio", "a_b.art" },
        // One "_" per character, whatever its encoded length (here 2, 3 and 4 bytes).
        { "é€🎵x", "___x.audio", "___x.art" },
        { "..", "__.audio", "__.art" },
        { "", ".audio", ".art" },
        { long_id, std::string(150, 'a') + std::string(10, 'b') + ".audio", std::string(150, 'a') + std::string(10, 'b') + ".art" },
        // The limit counts characters, not bytes.
        { std::string(200, 'x').replace(0, 2, "🎵"), "_" + std::string(159, 'x') + ".audio", "_" + std::string(159, 'x') + ".art" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(song_file_name(c.id), c.song) << c.id;
        EXPECT_EQ(artwork_file_name(c.id), c.artwork) << c.id;
    }
    EXPECT_EQ(sanitize_name("abcdef", 3), "abc");
}

TEST(OfflineNames, StoredFileNameRule)
{
    // Dots are fine inside a name but not at its start. The limit of 200 leaves room for generated
    // names, which reach 160 + 6 = 166 characters with ".audio". The last row gives its length
    // because the string would otherwise end before the zero byte.
    const std::vector<std::pair<std::string, bool>> cases {
        { "abc-_.audio", true },
        { "a..b", true },
        { "x.audio.part", true },
        { std::string(200, 'a'), true },
        { std::string(201, 'a'), false },
        { "", false },
        { "..", false },
        { ".audio", false },
        { "a/b.audio", false },
        { "a\\b.audio", false },
        { "../x.audio", false },
        { "C:x.audio", false },
        { "a b.audio", false },
        { "é.audio", false },
        { std::string("a\0b", 3), false },
    };
    for (const auto& [name, accepted] : cases)
        EXPECT_EQ(is_stored_file_name(name), accepted) << name;
    // Every name made from a non-empty id passes.
    for (const std::string& id : std::vector<std::string> { "x", "A/b c.mp3", "🎵", std::string(300, '.') })
        EXPECT_TRUE(is_stored_file_name(song_file_name(id))) << id;
}

TEST(OfflineNames, StorageErrors)
{
    const CommandError full { "storage_full", "Not enough free space on this computer." };
    const CommandError not_saved { "unavailable", "The download could not be saved." };
    EXPECT_EQ(storage_error(ENOSPC), full);
    EXPECT_EQ(storage_error(EDQUOT), full);
    // Any code not known to mean a full disk or quota gets the general answer, even 0, which is no
    // error at all.
    for (int other : { EACCES, EPERM, EIO, EROFS, 0, 39, 112 })
        EXPECT_EQ(storage_error(other), not_saved) << other;
}

// Which `received` values a stream of pieces reports.
std::vector<uint64_t> progress_events(uint64_t total, uint64_t piece)
{
    ProgressMeter meter;
    std::vector<uint64_t> events;
    for (uint64_t sent = 0; sent < total; sent += piece) {
        // The last piece is cut to what is left: 1,000,000 bytes in pieces of 65,536 end with one
        // of 16,960. A piece of 0 would never end the loop.
        if (auto due = meter.add(std::min(piece, total - sent)))
            events.push_back(*due);
    }
    return events;
}

TEST(OfflineNames, ProgressEvents)
{
    struct Case {
        uint64_t total;
        uint64_t piece;
        std::vector<uint64_t> events;
    };
    // An event is due once 262,144 bytes have come in since the last event. With pieces of 100,000
    // the third reaches 300,000 and reports; 800,000 is only 200,000 past the event at 600,000, so
    // the next one is at 900,000. The end of the stream gets no event of its own.
    const std::vector<Case> cases {
        { 1'000'000, 65'536, { 262'144, 524'288, 786'432 } },
        { 1'000'000, 1'000'000, { 1'000'000 } },
        { 200'000, 16'384, {} },
        { 262'144, 262'144, { 262'144 } },
        { 262'143, 1, {} },
        // Events follow the pieces: the sums they make, not multiples of the step.
        { 1'000'000, 100'000, { 300'000, 600'000, 900'000 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(progress_events(c.total, c.piece), c.events) << c.total << " in " << c.piece;
}

}
}
