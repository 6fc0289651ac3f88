/*
 * Presents part of a file as a GInputStream by wrapping the file's own stream in a filter that
 * counts the bytes it may still hand out. open_file_range positions the file and sets the count;
 * reads and skips are cut to that count and lower it by what was really delivered, until it
 * reaches zero and the stream is at its end.
 */
#include "shell/file_range_stream.hpp"

#include <algorithm>

struct TarvelloFileRangeStream {
    // Must stay the first member, since GObject casts between this struct and its parent.
    GFilterInputStream parent;
    guint64 remaining;
};

struct TarvelloFileRangeStreamClass {
    GFilterInputStreamClass parent_class;
};

G_DEFINE_TYPE(TarvelloFileRangeStream, tarvello_file_range_stream, G_TYPE_FILTER_INPUT_STREAM)

namespace {

TarvelloFileRangeStream* range_of(GInputStream* stream)
{
    return G_TYPE_CHECK_INSTANCE_CAST(stream, tarvello_file_range_stream_get_type(), TarvelloFileRangeStream);
}

GInputStream* base_of(GInputStream* stream)
{
    return g_filter_input_stream_get_base_stream(G_FILTER_INPUT_STREAM(stream));
}

gsize allowed(const TarvelloFileRangeStream* self, gsize count)
{
    // With 300000 bytes remaining and 1 MiB asked for, the first read may take 262144 bytes and
    // the next 37856.
    return static_cast<gsize>(std::min<guint64>({ self->remaining, count, tarvello::shell::kFileRangePiece }));
}

gssize read_piece(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error)
{
    auto* self = range_of(stream);
    gsize wanted = allowed(self, count);
    // Zero is how a GInputStream reports its end.
    if (wanted == 0)
        return 0;
    gssize read = g_input_stream_read(base_of(stream), buffer, wanted, cancellable, error);
    // A failure (-1) or the file's early end (0) leaves the count as it was.
    if (read > 0)
        self->remaining -= static_cast<guint64>(read);
    return read;
}

gssize skip_piece(GInputStream* stream, gsize count, GCancellable* cancellable, GError** error)
{
    auto* self = range_of(stream);
    // No piece limit here, as skipping fills no buffer of the caller's.
    gsize wanted = static_cast<gsize>(std::min<guint64>(self->remaining, count));
    if (wanted == 0)
        return 0;
    gssize skipped = g_input_stream_skip(base_of(stream), wanted, cancellable, error);
    if (skipped > 0)
        self->remaining -= static_cast<guint64>(skipped);
    return skipped;
}

}

// The asynchronous reads stay GInputStream's own (GFilterInputStream sets none, and the stream
// cannot be polled): each runs `read_piece` on a worker thread.
static void tarvello_file_range_stream_class_init(TarvelloFileRangeStreamClass* klass)
{
    GInputStreamClass* stream_class = G_INPUT_STREAM_CLASS(klass);
    stream_class->read_fn = read_piece;
    stream_class->skip = skip_piece;
}

static void tarvello_file_range_stream_init(TarvelloFileRangeStream* self)
{
    self->remaining = 0;
}

namespace tarvello::shell {

using tarvello::GObjectPtr;

GObjectPtr<GInputStream> open_file_range(const std::filesystem::path& path, uint64_t offset, uint64_t length)
{
    GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    GObjectPtr<GFileInputStream> input(g_file_read(file.get(), nullptr, nullptr));
    if (!input)
        return nullptr;
    if (offset > 0 && !g_seekable_seek(G_SEEKABLE(input.get()), static_cast<goffset>(offset), G_SEEK_SET, nullptr, nullptr))
        return nullptr;
    // The filter stream takes its own reference to the file's stream.
    GObjectPtr<GInputStream> stream(static_cast<GInputStream*>(g_object_new(tarvello_file_range_stream_get_type(), "base-stream", input.get(), nullptr)));
    // Set before the stream is handed out; until then the count is zero and a read would report
    // the end at once.
    range_of(stream.get())->remaining = length;
    return stream;
}

}
