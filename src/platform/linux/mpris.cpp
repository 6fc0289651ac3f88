/*
 * Presents the program as a media player on the session bus and turns desktop calls into events
 * for the page. Two flows meet in one shared Player. Bus calls arrive through the vtable, read the
 * Player and fire its event handlers. Updates from the page go through MprisControls, which
 * rewrites the Player, collects what differs in a Changes and sends it as signals. Positions and
 * lengths are kept in microseconds here and cross to the page in milliseconds. MprisControls has
 * to be started before the bus can see the player, and its destructor takes everything off the bus
 * again.
 */
#include "platform/linux/mpris.hpp"

#include "platform/linux/dbus_service.hpp"
#include "platform/media_controls.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>
#include <string>

TARVELLO_DBUS_INTERFACE(tarvello_mpris_interfaces, "org.mpris.MediaPlayer2.xml");

namespace tarvello::platform {

namespace mpris {

// With a position of 170 s, an offset of 20 s and a length of 180 s, the target of 190 s gives
// Next; an offset of -200 s gives a seek to 0. A target exactly at the end still seeks, and
// without a known length the result is never Next.
SeekOutcome seek_by(int64_t position_us, int64_t offset_us, std::optional<int64_t> length_us)
{
    int64_t target = 0;
    // On overflow the sign of the offset tells which end was passed, so the target saturates there
    // instead of wrapping round to the opposite side.
    if (__builtin_add_overflow(position_us, offset_us, &target))
        target = offset_us < 0 ? 0 : std::numeric_limits<int64_t>::max();
    if (target < 0)
        target = 0;
    if (length_us && target > *length_us)
        return { SeekOutcome::Kind::Next, 0 };
    // The division drops the part below a millisecond: 1,999 us becomes 1 ms.
    return { SeekOutcome::Kind::Seek, static_cast<uint64_t>(target / 1000) };
}

SeekOutcome seek_to(std::string_view requested_track, std::string_view current_track, int64_t position_us,
    std::optional<int64_t> length_us)
{
    // The empty result has the kind Ignore, which follow() drops without calling a handler.
    // Comparing track ids keeps a request made for the previous track from moving the one that
    // replaced it.
    if (requested_track != current_track || position_us < 0 || (length_us && position_us > *length_us))
        return {};
    return { SeekOutcome::Kind::Seek, static_cast<uint64_t>(position_us / 1000) };
}

int64_t to_microseconds(uint64_t milliseconds)
{
    // The largest count that can be multiplied by 1000 and still fit: 9,223,372,036,854,775 ms.
    // One more gives the int64_t maximum.
    constexpr uint64_t kLimit = std::numeric_limits<int64_t>::max() / 1000;
    return milliseconds > kLimit ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(milliseconds * 1000);
}

}

namespace {

constexpr char kObjectPath[] = "/org/mpris/MediaPlayer2";
constexpr char kRootInterface[] = "org.mpris.MediaPlayer2";
constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";
constexpr char kNoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
// Track ids must not lie under /org/mpris; the page sends no id, so a counter names each track.
constexpr char kTrackPathPrefix[] = "/example/tarvello/track/";
// A reported position this far from where playback should have got to is a jump (a seek), which
// the desktop hears of through Seeked; less is the ordinary drift between two reports.
constexpr int64_t kJumpUs = 1'000'000;

const char* status_text(PlaybackStatus status)
{
    // There is no default case, so a compiler can warn when a new status is left out; Stopped
    // leaves the switch and shares the final return.
    switch (status) {
    case PlaybackStatus::Playing:
        return "Playing";
    case PlaybackStatus::Paused:
        return "Paused";
    case PlaybackStatus::Stopped:
        break;
    }
    return "Stopped";
}

// What the player shows; it lives as long as GDBus may call into it.
struct Player {
    MediaControlsOptions options;
    MediaControlsEvents events;
    // Borrowed from the controls that own this object and its connection.
    GDBusConnection* connection { nullptr };

    PlaybackStatus status { PlaybackStatus::Stopped };
    std::optional<MediaMetadata> metadata;
    std::string track_id { kNoTrack };
    // Counts up for each new track and is not reset by clear(), so an id is not used again while
    // this player lives and a stale SetPosition cannot match a later track.
    uint64_t tracks { 0 };
    int64_t position_us { 0 };
    // When position_us was reported; while playing, the position moves on from there.
    gint64 reported_at { 0 };
    // The last volume set through the controls; the page does not report its own.
    double volume { 1.0 };
    // Off once the page cleared its track (at a sign-out, or with an empty queue): nothing can be
    // played, paused, skipped or sought until it reports one again. Before the first report they
    // stay on: the page that loads may restore a track, and presses are held for it meanwhile.
    bool track_buttons { true };

    // A duration of 0 counts as unknown: the metadata then carries no length, and neither seeks
    // nor the running position are bounded by one.
    std::optional<int64_t> length_us() const
    {
        if (!metadata || metadata->duration_ms == 0)
            return std::nullopt;
        return mpris::to_microseconds(metadata->duration_ms);
    }

    // The page reports now and then, so the position in between is worked out: 10,000,000 us
    // reported 2.5 s ago reads as 12,500,000 while playing. It stops at a known length, so a late
    // report cannot make it run past the end. When paused or stopped the last report is returned
    // unchanged.
    int64_t position() const
    {
        if (status != PlaybackStatus::Playing)
            return position_us;
        int64_t moved = position_us;
        // The monotonic clock counts in microseconds, like position_us, and does not jump when the
        // system time is set.
        if (__builtin_add_overflow(position_us, g_get_monotonic_time() - reported_at, &moved))
            moved = std::numeric_limits<int64_t>::max();
        auto length = length_us();
        return length && moved > *length ? *length : moved;
    }

    // Returns a floating variant, which the caller must sink or hand to something that does. The
    // track id is present even without metadata, where it is the NoTrack path. write_metadata()
    // also compares two of these to find out whether anything visible changed.
    GVariant* metadata_variant() const
    {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&builder, "{sv}", "mpris:trackid", g_variant_new_object_path(track_id.c_str()));
        if (metadata) {
            g_variant_builder_add(&builder, "{sv}", "xesam:title", g_variant_new_string(metadata->title.c_str()));
            // The artist property is a list of strings. An empty artist gives a length of 0 and so
            // an empty list, not a list holding one empty name.
            const char* artists[] = { metadata->artist.c_str(), nullptr };
            g_variant_builder_add(&builder, "{sv}", "xesam:artist", g_variant_new_strv(artists, metadata->artist.empty() ? 0 : 1));
            if (metadata->album)
                g_variant_builder_add(&builder, "{sv}", "xesam:album", g_variant_new_string(metadata->album->c_str()));
            if (metadata->art_url)
                g_variant_builder_add(&builder, "{sv}", "mpris:artUrl", g_variant_new_string(metadata->art_url->c_str()));
            if (auto length = length_us())
                g_variant_builder_add(&builder, "{sv}", "mpris:length", g_variant_new_int64(*length));
        }
        return g_variant_builder_end(&builder);
    }

    // Without a destination the signal is broadcast. The null error argument means a failed send
    // goes unreported.
    void emit_seeked(int64_t position)
    {
        g_dbus_connection_emit_signal(connection, nullptr, kObjectPath, kPlayerInterface, "Seeked",
            g_variant_new("(x)", position), nullptr);
    }

    // Consumes the builder: g_variant_new ends it while building the tuple, so the caller must not
    // add to it or end it afterwards. The null for "as" makes an empty list of invalidated
    // properties, as the new values are sent along.
    void emit_changed(const char* interface, GVariantBuilder* changed)
    {
        g_dbus_connection_emit_signal(connection, nullptr, kObjectPath, "org.freedesktop.DBus.Properties",
            "PropertiesChanged", g_variant_new("(sa{sv}as)", interface, changed, nullptr), nullptr);
    }

    void press(MediaAction action)
    {
        if (events.on_button)
            events.on_button(action);
    }

    // Turns the outcome of a seek into at most one event; Ignore produces none.
    void follow(mpris::SeekOutcome outcome)
    {
        if (outcome.kind == mpris::SeekOutcome::Kind::Next)
            press(MediaAction::Next);
        else if (outcome.kind == mpris::SeekOutcome::Kind::Seek && events.on_seek)
            events.on_seek(outcome.position_ms);
    }
};

// GDBus has already checked each call's arguments against the interface description.
void call_method(GDBusConnection*, const char*, const char*, const char* interface, const char* method,
    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer user_data)
{
    Player& player = dbus::owner_of<Player>(user_data);
    std::string_view name = method;
    if (std::string_view(interface) == kRootInterface) {
        // The handler is chosen by a single test: on the root interface, a method other than Raise
        // is taken as the request to quit.
        auto& handler = name == "Raise" ? player.events.on_raise : player.events.on_quit;
        // Answered first: quitting may end the program before a later answer would go out.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        if (handler)
            handler();
        return;
    }
    if (name == "OpenUri") {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_NOT_SUPPORTED,
            "This player does not open addresses");
        return;
    }
    static constexpr std::pair<std::string_view, MediaAction> kButtons[] = {
        { "Play", MediaAction::Play }, { "Pause", MediaAction::Pause }, { "Stop", MediaAction::Stop },
        { "Next", MediaAction::Next }, { "Previous", MediaAction::Previous }, { "PlayPause", MediaAction::Toggle },
    };
    for (auto [button, action] : kButtons) {
        if (name == button) {
            player.press(action);
            g_dbus_method_invocation_return_value(invocation, nullptr);
            return;
        }
    }
    if (name == "Seek") {
        gint64 offset = 0;
        g_variant_get(parameters, "(x)", &offset);
        player.follow(mpris::seek_by(player.position(), offset, player.length_us()));
    } else if (name == "SetPosition") {
        const char* track = nullptr;
        gint64 position = 0;
        // "&o" borrows the path from parameters, so it is not freed and is valid only as long as
        // they are.
        g_variant_get(parameters, "(&ox)", &track, &position);
        player.follow(mpris::seek_to(track, player.track_id, position, player.length_us()));
    } else {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "No method %s", method);
        // Returns here because an invocation takes exactly one answer, and the line after the
        // chain sends the successful one.
        return;
    }
    // Seek and SetPosition succeed even when the outcome was Ignore; the caller is not told that
    // the position stayed.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* root_property(const Player& player, std::string_view name)
{
    if (name == "CanQuit" || name == "CanRaise")
        return g_variant_new_boolean(true);
    if (name == "HasTrackList")
        return g_variant_new_boolean(false);
    if (name == "Identity")
        return g_variant_new_string(player.options.display_name.c_str());
    if (name == "DesktopEntry")
        return g_variant_new_string(player.options.desktop_entry.c_str());
    // A length of 0 gives an empty list without reading the null array.
    if (name == "SupportedUriSchemes" || name == "SupportedMimeTypes")
        return g_variant_new_strv(nullptr, 0);
    return nullptr;
}

// The player's abilities that need a track; CanControl is the player's own and never changes.
constexpr const char* kTrackButtons[] = { "CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanSeek" };

// A null result means the name is unknown, which get_property() turns into an error.
GVariant* player_property(const Player& player, std::string_view name)
{
    if (name == "PlaybackStatus")
        return g_variant_new_string(status_text(player.status));
    if (name == "Metadata")
        return player.metadata_variant();
    if (name == "Position")
        return g_variant_new_int64(player.position());
    if (name == "Rate" || name == "MinimumRate" || name == "MaximumRate")
        return g_variant_new_double(1.0);
    if (name == "Volume")
        return g_variant_new_double(player.volume);
    if (name == "CanControl")
        return g_variant_new_boolean(true);
    for (const char* button : kTrackButtons) {
        if (name == button)
            return g_variant_new_boolean(player.track_buttons);
    }
    return nullptr;
}

GVariant* get_property(GDBusConnection*, const char*, const char*, const char* interface, const char* property,
    GError** error, gpointer user_data)
{
    const Player& player = dbus::owner_of<Player>(user_data);
    GVariant* value = std::string_view(interface) == kRootInterface ? root_property(player, property)
                                                                    : player_property(player, property);
    // GDBus requires the error to be set whenever null is returned. A value may be returned
    // floating, since GDBus takes it over.
    if (!value)
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
    return value;
}

// Only Rate and Volume are writable; GDBus has checked that the value is a double.
gboolean set_property(GDBusConnection*, const char*, const char*, const char*, const char* property, GVariant* value,
    GError** error, gpointer user_data)
{
    Player& player = dbus::owner_of<Player>(user_data);
    double written = g_variant_get_double(value);
    std::string_view name = property;
    if (name == "Rate") {
        // The rate is fixed, so writing 1.0 succeeds and changes nothing.
        if (written == 1.0)
            return TRUE;
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_NOT_SUPPORTED, "Only the normal rate 1.0 is supported");
        return FALSE;
    }
    // NaN has to be refused before the clamp, which would let it through; it also compares unequal
    // to everything, so each later write would look like a change.
    if (name != "Volume" || std::isnan(written)) {
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "%s cannot be set to that", property);
        return FALSE;
    }
    // Below 0 means silent; the page's volume goes no higher than 1.
    double volume = std::clamp(written, 0.0, 1.0);
    // The signal goes out only for a real change, while the handler hears of every accepted write.
    // Writing 1.7 when the volume is 1.0 clamps to 1.0: no signal, but on_volume(1.0) is called.
    if (volume != player.volume) {
        player.volume = volume;
        GVariantBuilder changed;
        g_variant_builder_init(&changed, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&changed, "{sv}", "Volume", g_variant_new_double(volume));
        player.emit_changed(kPlayerInterface, &changed);
    }
    if (player.events.on_volume)
        player.events.on_volume(volume);
    return TRUE;
}

constexpr GDBusInterfaceVTable kVTable { call_method, get_property, set_property, {} };

// The page gives no id, so these four fields stand in for one. Artwork is left out: a cover that
// arrives late updates the metadata but keeps the track id. A changed duration does count as
// another track.
bool same_track(const MediaMetadata& a, const MediaMetadata& b)
{
    return a.title == b.title && a.artist == b.artist && a.album == b.album && a.duration_ms == b.duration_ms;
}

// Owns the connection and the registrations. The Player is shared with them, so that calls from
// GDBus have an object to work on.
class MprisControls final : public MediaControls {
public:
    MprisControls(dbus::Connection connection, dbus::NodeInfo info, std::shared_ptr<Player> player)
        : m_connection(std::move(connection))
        , m_info(std::move(info))
        , m_player(std::move(player))
        , m_bus_name("org.mpris.MediaPlayer2." + m_player->options.name)
    {
        m_player->connection = m_connection.get();
    }

    // Also cleans up after a start() that failed halfway: it unregisters the ids gathered so far
    // and releases the name only if it was obtained.
    ~MprisControls() override
    {
        for (guint id : m_registrations)
            g_dbus_connection_unregister_object(m_connection.get(), id);
        if (m_named)
            dbus::release_name(m_connection.get(), m_bus_name);
    }

    // The objects are registered before the name is requested, so a desktop that reacts to the
    // name finds them already answering.
    Result<void> start()
    {
        for (GDBusInterfaceInfo** interface = m_info->interfaces; *interface; ++interface) {
            auto id = dbus::register_object(m_connection.get(), kObjectPath, *interface, kVTable, m_player);
            if (!id)
                return id.error();
            m_registrations.push_back(*id);
        }
        if (auto named = dbus::request_name(m_connection.get(), m_bus_name); !named)
            return named;
        m_named = true;
        return {};
    }

    Result<void> set_metadata(const MediaMetadata& metadata) override
    {
        Changes changes;
        write_metadata(metadata, changes);
        emit(changes);
        return {};
    }

    Result<void> set_playback(PlaybackStatus status, uint64_t position_ms) override
    {
        Changes changes;
        write_playback(status, position_ms, changes);
        emit(changes);
        return {};
    }

    // One update gives one PropertiesChanged for both parts. The metadata must be written first:
    // it sets new_track, which keeps write_playback() from taking the new track's start for a
    // seek.
    Result<void> set_now_playing(const MediaMetadata& metadata, PlaybackStatus status, uint64_t position_ms) override
    {
        Changes changes;
        write_metadata(metadata, changes);
        write_playback(status, position_ms, changes);
        emit(changes);
        return {};
    }

    Result<void> clear() override
    {
        Changes changes;
        write_metadata(std::nullopt, changes);
        write_playback(PlaybackStatus::Stopped, 0, changes);
        emit(changes);
        return {};
    }

private:
    // What one update changed: properties for a single PropertiesChanged, and a jump for Seeked.
    struct Changes {
        // The names are held as bare pointers, which works because they are string literals or
        // entries of kTrackButtons.
        std::vector<std::pair<const char*, GVariantPtr>> properties;
        bool new_track { false };
        std::optional<int64_t> jumped_to;
    };

    // No metadata: no track at all.
    void write_metadata(const std::optional<MediaMetadata>& metadata, Changes& changes)
    {
        Player& player = *m_player;
        // Taken before the id and metadata are overwritten, to be compared with the state
        // afterwards. Sinking gives each pointer a reference of its own to release.
        GVariantPtr before(g_variant_ref_sink(player.metadata_variant()));
        if (!metadata) {
            player.track_id = kNoTrack;
        } else if (!player.metadata || !same_track(*player.metadata, *metadata)) {
            player.track_id = kTrackPathPrefix + std::to_string(++player.tracks);
            changes.new_track = true;
        }
        player.metadata = metadata;
        GVariantPtr after(g_variant_ref_sink(player.metadata_variant()));
        if (!g_variant_equal(before.get(), after.get()))
            changes.properties.emplace_back("Metadata", std::move(after));
        write_track_buttons(metadata.has_value(), changes);
    }

    void write_track_buttons(bool available, Changes& changes)
    {
        // Adds all five abilities or none. They start out on, so a clear() before any track was
        // reported still announces them as off.
        Player& player = *m_player;
        if (player.track_buttons == available)
            return;
        player.track_buttons = available;
        for (const char* button : kTrackButtons)
            changes.properties.emplace_back(button, GVariantPtr(g_variant_ref_sink(g_variant_new_boolean(available))));
    }

    void write_playback(PlaybackStatus status, uint64_t position_ms, Changes& changes)
    {
        Player& player = *m_player;
        // Must be read before the status, position and time below are replaced, as it is computed
        // from them.
        int64_t expected = player.position();
        int64_t reported = mpris::to_microseconds(position_ms);
        bool was_stopped = player.status == PlaybackStatus::Stopped;
        if (player.status != status)
            changes.properties.emplace_back("PlaybackStatus", GVariantPtr(g_variant_ref_sink(g_variant_new_string(status_text(status)))));
        player.status = status;
        player.position_us = reported;
        player.reported_at = g_get_monotonic_time();
        // Subtracts the smaller from the larger. If 15 s was expected, a report of 15.4 s is drift
        // and one of 17 s is a jump; a difference of exactly 1 s is not.
        bool jumped = reported > expected ? reported - expected > kJumpUs : expected - reported > kJumpUs;
        // A new track, a start from Stopped and a stop all move the position as well, but they are
        // not seeks within a track.
        if (jumped && !changes.new_track && !was_stopped && status != PlaybackStatus::Stopped)
            changes.jumped_to = reported;
    }

    // Sends nothing when nothing changed. Properties go first, so listeners know the new status
    // before they hear of the jump.
    void emit(Changes& changes)
    {
        Player& player = *m_player;
        if (!changes.properties.empty()) {
            GVariantBuilder builder;
            g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
            for (const auto& [name, value] : changes.properties)
                g_variant_builder_add(&builder, "{sv}", name, value.get());
            player.emit_changed(kPlayerInterface, &builder);
        }
        if (changes.jumped_to)
            player.emit_seeked(*changes.jumped_to);
    }

    dbus::Connection m_connection;
    dbus::NodeInfo m_info;
    std::shared_ptr<Player> m_player;
    // Built from m_player's options, so it must stay declared after m_player: members are
    // initialised in the order of declaration.
    std::string m_bus_name;
    std::vector<guint> m_registrations;
    bool m_named { false };
};

}

Result<std::unique_ptr<MediaControls>> create_media_controls(const MediaControlsOptions& options, MediaControlsEvents events)
{
    auto info = dbus::parse_interfaces(tarvello_mpris_interfaces);
    if (!info)
        return info.error();
    auto connection = dbus::session_bus();
    if (!connection)
        return connection.error();
    auto player = std::make_shared<Player>();
    player->options = options;
    player->events = std::move(events);
    auto controls = std::make_unique<MprisControls>(std::move(*connection), std::move(*info), std::move(player));
    // On failure the controls are destroyed on return, which undoes whatever start() had
    // registered.
    if (auto started = controls->start(); !started)
        return started.error();
    return std::unique_ptr<MediaControls>(std::move(controls));
}

}
