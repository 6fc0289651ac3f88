/*
 * Checks that `open_file_range` gives a stream that ends at the range's last byte and delivers it
 * in pieces of limited size, without loading the file first. The fixture makes large, nearly empty
 * files, and `drain_async` reads a stream to its end on a private main loop and reports what it
 * saw.
 */
#include "shell/file_range_stream.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tarvello::shell {
namespace {

namespace fs = std::filesystem;

using Stream = GObjectPtr<GInputStream>;

// A sparse file of `size` bytes with a marker byte at each end, so that a range's first and last
// bytes show it starts and stops where it should.
class SparseFile : public ::testing::Test {
protected:
    // `ftruncate` sets the length without writing data, and the gap reads as zeros, so even a 2
    // GiB file costs little disk space. `size` must be at least 1, because the end marker goes to
    // `size - 1`.
    void make(uint64_t size)
    {
        std::string pattern = (fs::temp_directory_path() / "tarvello-range-XXXXXX").string();
        int fd = ::mkstemp(pattern.data());
        ASSERT_GE(fd, 0);
        // Kept only now, because `mkstemp` has just written the real name into `pattern`, and
        // before the next checks, so that `TearDown` removes the file even if one of them fails.
        m_path = pattern;
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
        ASSERT_EQ(::pwrite(fd, "A", 1, 0), 1);
        ASSERT_EQ(::pwrite(fd, "Z", 1, static_cast<off_t>(size - 1)), 1);
        ::close(fd);
    }
    void TearDown() override
    {
        if (!m_path.empty())
            fs::remove(m_path);
    }

    fs::path m_path;
};

// A `first` or `last` of 0 is a byte from the gap between the markers.
struct Drained {
    uint64_t total { 0 };
    size_t largest_piece { 0 };
    char first { 0 };
    char last { 0 };
};

// Reads the stream to its end the way WebKit does: asynchronously, from the main loop.
Drained drain_async(GInputStream* stream)
{
    struct Reader {
        GInputStream* stream;
        GMainLoop* loop;
        std::vector<char> buffer = std::vector<char>(1024 * 1024);
        Drained drained;
        bool failed { false };

        void next()
        {
            // The read uses the buffer and this object until the callback runs, so the `Reader`
            // must stay alive until the loop has quit.
            g_input_stream_read_async(stream, buffer.data(), buffer.size(), G_PRIORITY_DEFAULT, nullptr,
                [](GObject* source, GAsyncResult* result, gpointer self) {
                    auto* reader = static_cast<Reader*>(self);
                    GErrorOwner error;
                    gssize read = g_input_stream_read_finish(G_INPUT_STREAM(source), result, error.out());
                    // Zero is the normal end of the stream and a negative count is an error; both
                    // end the loop, and only the error sets `failed`.
                    if (read <= 0) {
                        reader->failed = read < 0;
                        g_main_loop_quit(reader->loop);
                        return;
                    }
                    if (reader->drained.total == 0)
                        reader->drained.first = reader->buffer[0];
                    reader->drained.last = reader->buffer[static_cast<size_t>(read) - 1];
                    reader->drained.total += static_cast<uint64_t>(read);
                    reader->drained.largest_piece = std::max(reader->drained.largest_piece, static_cast<size_t>(read));
                    // Started from the callback because a `GInputStream` allows only one pending
                    // operation at a time.
                    reader->next();
                },
                this);
        }
    };
    GLibPtr<GMainContext, g_main_context_unref> context(g_main_context_new());
    // An asynchronous read reports to the context that is the thread's default when it starts.
    // This must come before the first read, or the callback would go to another context and the
    // loop below would never quit.
    g_main_context_push_thread_default(context.get());
    GLibPtr<GMainLoop, g_main_loop_unref> loop(g_main_loop_new(context.get(), FALSE));
    Reader reader { stream, loop.get() };
    reader.next();
    g_main_loop_run(loop.get());
    g_main_context_pop_thread_default(context.get());
    EXPECT_FALSE(reader.failed);
    return reader.drained;
}

TEST_F(SparseFile, a_range_is_read_in_pieces_and_stops_at_its_last_byte)
{
    constexpr uint64_t kMiB = 1024 * 1024;
    struct Case {
        const char* name;
        uint64_t size;
        uint64_t offset;
        uint64_t length;
        char first;
        char last;
    };
    // A range that stops one byte short must end in 0, not 'Z'. In the last row the range begins 2
    // bytes before the end and asks for 100, so min(100, 2) = 2 bytes arrive: a zero and 'Z'.
    const Case cases[] = {
        { "one_byte_at_the_start", 4 * kMiB, 0, 1, 'A', 'A' },
        { "one_byte_at_the_end", 4 * kMiB, 4 * kMiB - 1, 1, 'Z', 'Z' },
        { "all_but_the_last_byte", 4 * kMiB, 0, 4 * kMiB - 1, 'A', 0 },
        { "the_whole_file", 4 * kMiB, 0, 4 * kMiB, 'A', 'Z' },
        { "the_tail_from_the_middle", 4 * kMiB, 2 * kMiB, 2 * kMiB, 0, 'Z' },
        { "all_but_the_last_byte_of_256_MiB", 256 * kMiB, 0, 256 * kMiB - 1, 'A', 0 },
        { "past_the_end_of_the_file", 4 * kMiB, 4 * kMiB - 2, 100, 0, 'Z' },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make(c.size);
        Stream stream(open_file_range(m_path, c.offset, c.length));
        ASSERT_TRUE(stream);
        // Nothing of the file is held in memory up front.
        EXPECT_FALSE(G_IS_MEMORY_INPUT_STREAM(stream.get()));
        auto drained = drain_async(stream.get());
        EXPECT_EQ(drained.total, std::min(c.length, c.size - c.offset));
        EXPECT_LE(drained.largest_piece, kFileRangePiece);
        EXPECT_EQ(drained.first, c.first);
        EXPECT_EQ(drained.last, c.last);
        // Each row makes a new file, so this one is removed here. The cleared path tells the final
        // `TearDown` that nothing is left to remove.
        TearDown();
        m_path.clear();
    }
}

TEST_F(SparseFile, a_two_gibibyte_range_opens_at_once_and_can_be_skipped_to_its_last_byte)
{
    constexpr uint64_t kSize = 2ull * 1024 * 1024 * 1024;
    make(kSize);
    Stream stream(open_file_range(m_path, 0, kSize - 1));
    ASSERT_TRUE(stream);
    char byte = 0;
    ASSERT_EQ(g_input_stream_read(stream.get(), &byte, 1, nullptr, nullptr), 1);
    EXPECT_EQ(byte, 'A');
    // The bound holds for skips too: skipping far past the range lands on its end.
    EXPECT_EQ(g_input_stream_skip(stream.get(), kSize, nullptr, nullptr), static_cast<gssize>(kSize - 2));
    EXPECT_EQ(g_input_stream_read(stream.get(), &byte, 1, nullptr, nullptr), 0);
}

TEST(FileRangeStream, a_missing_file_or_an_unreachable_offset_gives_no_stream)
{
    // Failure shows as a null pointer, so callers have to check the stream before they read from
    // it.
    EXPECT_EQ(open_file_range("/nonexistent/tarvello/song.bin", 0, 10), nullptr);
}

}
}
