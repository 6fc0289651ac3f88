#pragma once

// Writes the page sends through the host's schemes (to the service: a rename, a like) while the
// program quits. Ending the process cuts such a request off, and the service may then never see
// it, so the quit waits for the writes that run, for a while; one it could not wait for is noted
// in the data folder, and the next start tells the page (a flag in its start address), which
// tells the user that the change may not have been saved.
//
// `WritesInFlight` may be used from any thread; the rest runs on the main thread.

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
