#pragma once

// The user's own changes the page sends through the host's schemes (to the service: a rename, a
// like) while the program quits. Ending the process cuts such a request off, and the service may
// then never see it, so the quit waits for the changes that run, for a while; one it could not
// wait for is noted in the data folder, and the next start tells the page (a flag in its start
// address), which tells the user that the change may not have been saved. The page marks its
// user's changes with a request header; what it sends on its own (presence, play logs, lookups
// sent as POST) carries no mark and does not hold a quit.
//
// `WritesInFlight` may be used from any thread; the rest runs on the main thread.

#include "lib/headers.hpp"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace tarvello::shell {

// The query flag the page reads to say a change may not have been saved.
inline constexpr std::string_view kUnsavedFlag = "unsaved";

// Whether a request of this method may change something (anything but GET, HEAD and OPTIONS).
bool is_write_method(std::string_view method);

// The request header by which the page marks a change of the user's own, and its one value.
inline constexpr std::string_view kUserChangeHeader = "x-tarvello-change";
inline constexpr std::string_view kUserChangeValue = "1";

// Takes every field of the change mark out of `headers`, so that no handler sees or forwards it,
// and says whether the request is a change of the user's own: a write with exactly one mark
// whose value is exactly "1". A request without the mark, or with any other, is none.
bool take_user_change_mark(std::string_view method, Headers& headers);

class WritesInFlight {
public:
    class Hold {
    public:
        explicit Hold(std::shared_ptr<std::atomic<int>> count);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        std::shared_ptr<std::atomic<int>> m_count;
    };

    // Counts one write until the hold is dropped.
    std::shared_ptr<Hold> hold() { return std::make_shared<Hold>(m_count); }
    int count() const { return m_count->load(); }

private:
    std::shared_ptr<std::atomic<int>> m_count { std::make_shared<std::atomic<int>>(0) };
};

// Notes in `data_dir` that a quit cut writes off; false when it could not (no folder, say).
bool note_unsaved_writes(const std::filesystem::path& data_dir);

// Whether a quit noted that, forgetting the note so that only one start tells it.
bool take_unsaved_writes_note(const std::filesystem::path& data_dir);

// The page's start address under `origin` ("app://localhost"), with the flag when `unsaved`.
std::string start_page_url(std::string_view origin, bool unsaved);

}
