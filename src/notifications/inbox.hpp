#pragma once

// The service's push inbox as the poller reads it: one answer (`Page`), one notification
// (`Delivered`), and how far the poller has read (`Progress`, kept for each account in a file of
// the "notifications" folder).
//
// Every record is read strictly: a listed key of the wrong type, or given twice in one object,
// makes the record invalid; keys that are not listed are ignored.

#include "lib/result.hpp"
#include "lib/json.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::notifications {

// Earlier versions kept one "notifications.json" beside this folder for whichever account was
// signed in. Whose cursor and ids it holds cannot be told, so it is left where it is, unread.
inline constexpr std::string_view kStateFolderName = "notifications";
// How many ids of shown notifications are remembered, newest kept.
inline constexpr std::size_t kShownLimit = 200;
// The poll asks from this many positions below the cursor, so that items the service files
// late are still seen; `shown` weeds out what comes back twice.
inline constexpr std::int64_t kCursorOverlap = 10000;

struct Delivered {
    std::string id;
    std::string title;
    std::string body;
    std::string path;

    bool operator==(const Delivered&) const = default;
};

struct Page {
    // Each item is read as a Delivered on its own, so one bad item spoils nothing else.
    std::vector<Json> notifications;
    std::int64_t cursor { 0 };
};

struct Progress {
    // The highest inbox position seen; absent until a first answer has been processed.
    std::optional<std::int64_t> cursor;
    // Ids already handed to the toasts, oldest first.
    std::deque<std::string> shown;

    bool operator==(const Progress&) const = default;
};

// Reads `text` as exactly one JSON value (white space around it allowed). An object that names
// a key twice keeps that key, but with a value no record accepts.
Result<Json> parse_strict_json(std::string_view text);

Result<Delivered> deserialize_delivered(const Json& value);
Result<Page> parse_inbox_page(std::string_view body);

// "{"cursor":<integer or null>,"shown":[...]}", no white space.
std::string serialize_inbox_progress(const Progress& progress);
Result<Progress> parse_inbox_progress(std::string_view text);

// The name of an account's progress file: the SHA-256 of its id in hexadecimal, then ".json".
// Whatever the id holds, the name is a plain file name, and no two ids share one.
std::string inbox_state_name(std::string_view account_id);

// The empty Progress when there is no path or the file is missing, unreadable or damaged.
Progress load_inbox_progress(const std::optional<std::filesystem::path>& path);
// Writes the whole file through a temporary file renamed over the old one, so that a crash
// mid-write leaves the previous progress intact. Failures are ignored: the next processed
// cycle writes again.
void save_inbox_progress(const Progress& progress, const std::optional<std::filesystem::path>& path);

// The notifications of `page` not shown before, in order; records them in `progress` and
// moves its cursor forward (never back). The first answer after an empty progress records
// only the cursor, so a backlog is never shown.
std::vector<Delivered> select_new_notifications(Progress& progress, const Page& page);

// The "after" value of the next request: 10000 below the cursor, at least 0; none without one.
std::optional<std::int64_t> inbox_after(const Progress& progress);

}
