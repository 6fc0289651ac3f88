/*
 * Turns inbox answers and saved state from JSON into checked records, picks out the notifications
 * not yet shown, and stores the reading position on disk. A cycle runs load_inbox_progress,
 * inbox_after for the request, parse_inbox_page on the answer, select_new_notifications, then
 * save_inbox_progress. The Progress passed along is the only state the steps share, and
 * select_new_notifications changes it in place, so saving has to come after it. Both the answer
 * and the state file go through parse_strict_json, which marks repeated keys for the later type
 * checks to refuse.
 */
#include "notifications/inbox.hpp"

#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <system_error>
#include <unistd.h>

namespace tarvello::notifications {

namespace {

Error invalid(std::string message)
{
    return make_error("invalid", std::move(message));
}

// A signed 64-bit integer, or nothing: a fraction, a number past the range or another type.
std::optional<std::int64_t> as_int64(const Json& value)
{
    // Tested first because is_number_integer is true for unsigned numbers as well.
    // 9223372036854775808 is one past the largest int64 and is refused here instead of turning
    // negative in the cast.
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return std::nullopt;
}

Result<std::string> string_field(const Json& object, const char* key)
{
    auto found = object.find(key);
    // A key given twice fails here too: parse_strict_json left a discarded value under it, which
    // is not a string.
    if (found == object.end() || !found->is_string())
        return invalid(std::string("\"") + key + "\" is missing or not a string");
    return found->get<std::string>();
}

}

Result<Json> parse_strict_json(std::string_view text)
{
    // The keys seen so far in each open object, and which of them came twice.
    struct OpenObject {
        std::set<std::string> keys;
        std::vector<std::string> repeated;
    };
    // Works as a stack, since objects nest: the innermost open object is at the back, and a key
    // event belongs to it. The same key in an outer and an inner object is therefore no repeat.
    std::vector<OpenObject> open;
    auto watch = [&open](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
        case Json::parse_event_t::object_start:
            open.emplace_back();
            break;
        case Json::parse_event_t::key: {
            auto key = parsed.get<std::string>();
            // For {"id":"a","id":"b"} the second insert fails and "id" goes into `repeated`; at
            // the object's end its value "b" is replaced, and string_field then refuses the
            // record.
            if (!open.back().keys.insert(key).second)
                open.back().repeated.push_back(std::move(key));
            break;
        }
        case Json::parse_event_t::object_end:
            // The reader keeps the last value of a repeated key; replace it with one no record
            // accepts, so that exactly the record holding it is refused.
            for (const auto& key : open.back().repeated)
                parsed[key] = Json(Json::value_t::discarded);
            open.pop_back();
            break;
        default:
            break;
        }
        // True keeps the value just read; false would make the parser drop it from the result.
        return true;
    };
    try {
        auto value = Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/true);
        return value;
    } catch (const Json::exception& error) {
        return invalid(error.what());
    }
}

Result<Delivered> deserialize_delivered(const Json& value)
{
    if (!value.is_object())
        return invalid("a notification is not an object");
    auto id = string_field(value, "id");
    if (!id)
        return id.error();
    auto title = string_field(value, "title");
    if (!title)
        return title.error();
    auto body = string_field(value, "body");
    if (!body)
        return body.error();
    auto path = string_field(value, "path");
    if (!path)
        return path.error();
    return Delivered { std::move(*id), std::move(*title), std::move(*body), std::move(*path) };
}

Result<Page> parse_inbox_page(std::string_view body)
{
    auto value = parse_strict_json(body);
    if (!value)
        return value.error();
    if (!value->is_object())
        return invalid("the answer is not an object");
    auto notifications = value->find("notifications");
    if (notifications == value->end() || !notifications->is_array())
        return invalid("\"notifications\" is missing or not an array");
    auto cursor = value->find("cursor");
    // A missing cursor and one of the wrong type both end up as nullopt, so the single check below
    // covers them.
    auto position = cursor == value->end() ? std::nullopt : as_int64(*cursor);
    if (!position)
        return invalid("\"cursor\" is missing or not a signed 64-bit integer");
    return Page { notifications->get<std::vector<Json>>(), *position };
}

std::string serialize_inbox_progress(const Progress& progress)
{
    Json object = Json::object();
    // An absent cursor is written as null, which parse_inbox_progress reads back as absent.
    object["cursor"] = progress.cursor ? Json(*progress.cursor) : Json(nullptr);
    object["shown"] = Json(std::vector<std::string>(progress.shown.begin(), progress.shown.end()));
    // Keys sort as "cursor", "shown"; ids came from parsed JSON, so they are valid UTF-8.
    return object.dump();
}

Result<Progress> parse_inbox_progress(std::string_view text)
{
    auto value = parse_strict_json(text);
    if (!value)
        return value.error();
    if (!value->is_object())
        return invalid("the state is not an object");
    Progress progress;
    // Missing and null both mean that no answer has been processed yet. A repeated "cursor" is
    // discarded rather than null, so it reaches as_int64 and makes the whole state invalid.
    if (auto cursor = value->find("cursor"); cursor != value->end() && !cursor->is_null()) {
        progress.cursor = as_int64(*cursor);
        if (!progress.cursor)
            return invalid("\"cursor\" is not a signed 64-bit integer");
    }
    auto shown = value->find("shown");
    if (shown == value->end() || !shown->is_array())
        return invalid("\"shown\" is missing or not an array");
    for (const auto& id : *shown) {
        if (!id.is_string())
            return invalid("an id in \"shown\" is not a string");
        progress.shown.push_back(id.get<std::string>());
    }
    return progress;
}

std::string inbox_state_name(std::string_view account_id)
{
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest {};
    SHA256(reinterpret_cast<const unsigned char*>(account_id.data()), account_id.size(), digest.data());
    static constexpr std::string_view kDigits = "0123456789abcdef";
    std::string name;
    // Two digits for each of the 32 digest bytes plus the five characters of ".json", 69 in all.
    name.reserve(digest.size() * 2 + 5);
    for (unsigned char byte : digest) {
        // The high half comes first: byte 0xa7 becomes "a7".
        name += kDigits[byte >> 4];
        name += kDigits[byte & 0x0f];
    }
    return name + ".json";
}

Progress load_inbox_progress(const std::optional<std::filesystem::path>& path)
{
    if (!path)
        return {};
    std::ifstream in(*path, std::ios::binary);
    if (!in)
        return {};
    std::string text { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    if (in.bad())
        return {};
    auto progress = parse_inbox_progress(text);
    // With an empty Progress the next request carries no "after" value, and its answer counts as a
    // first one.
    return progress ? std::move(*progress) : Progress {};
}

namespace {

bool write_all(int fd, std::string_view bytes)
{
    // write may take only part of the bytes, so the loop goes on with the rest. A signal that
    // interrupts it before anything is written is retried; a result of 0 counts as failure, so the
    // loop cannot spin without progress.
    while (!bytes.empty()) {
        auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Writes `bytes` to `path` and flushes them to the disk before the caller renames the file.
bool write_durably(const std::filesystem::path& path, std::string_view bytes)
{
    // O_TRUNC clears what an interrupted earlier save may have left in the temporary file. Mode
    // 0600 lets only the owner read a newly created one.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool written = write_all(fd, bytes) && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even when writing failed; an error it
    // reports also fails the save.
    return ::close(fd) == 0 && written;
}

}

void save_inbox_progress(const Progress& progress, const std::optional<std::filesystem::path>& path)
{
    if (!path)
        return;
    std::error_code ignored;
    // The error needs no check: if the folder is still missing, opening the temporary file fails
    // and the save ends there.
    std::filesystem::create_directories(path->parent_path(), ignored);
    auto temporary = *path;
    // The temporary file sits in the same folder as the target, because rename cannot move a file
    // across file systems.
    temporary += ".tmp";
    if (!write_durably(temporary, serialize_inbox_progress(progress))) {
        std::filesystem::remove(temporary, ignored);
        return;
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, *path, renamed);
    if (renamed)
        std::filesystem::remove(temporary, ignored);
}

std::vector<Delivered> select_new_notifications(Progress& progress, const Page& page)
{
    // Taken before the cursor is set at the end of this call, after which the progress no longer
    // looks empty.
    const bool first_answer = !progress.cursor;
    std::vector<Delivered> fresh;
    for (const auto& item : page.notifications) {
        auto delivered = deserialize_delivered(item);
        if (!delivered || first_answer)
            continue;
        // `shown` already holds the ids accepted earlier in this loop, so an id listed twice in
        // one page is returned once.
        if (std::find(progress.shown.begin(), progress.shown.end(), delivered->id) != progress.shown.end())
            continue;
        progress.shown.push_back(delivered->id);
        // New ids join at the back, so the front is the oldest: the 201st id pushes out the first.
        while (progress.shown.size() > kShownLimit)
            progress.shown.pop_front();
        fresh.push_back(std::move(*delivered));
    }
    // A held cursor of 500 stays 500 when the page says 420. With none held the floor is 0, so a
    // negative page cursor is stored as 0.
    progress.cursor = std::max(progress.cursor.value_or(0), page.cursor);
    return fresh;
}

std::optional<std::int64_t> inbox_after(const Progress& progress)
{
    if (!progress.cursor)
        return std::nullopt;
    // Subtracting from the most negative cursor would overflow; anything that low asks from 0.
    if (*progress.cursor <= kCursorOverlap)
        return 0;
    // A cursor of 25000 asks after 15000; 10001 is the lowest that gets here and gives 1.
    return *progress.cursor - kCursorOverlap;
}

}
