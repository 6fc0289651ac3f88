/*
 * Separates user changes from other requests, counts those in flight, and carries one bit from a
 * quit to the next start through a file whose existence alone matters.
 */
#include "shell/unsaved_writes.hpp"

#include "lib/ascii.hpp"

#include <array>
#include <fstream>
#include <system_error>

namespace tarvello::shell {

namespace {

constexpr const char* kNoteName = "unsaved-at-quit";

}

// The comparison is case-sensitive, so "get" counts as a write.
bool is_write_method(std::string_view method)
{
    constexpr std::array<std::string_view, 3> kReads { "GET", "HEAD", "OPTIONS" };
    for (auto read : kReads) {
        if (method == read)
            return false;
    }
    return true;
}

bool take_user_change_mark(std::string_view method, Headers& headers)
{
    int marks = 0;
    bool well_formed = true;
    std::erase_if(headers, [&](const HeaderField& field) {
        if (!ascii_iequals(field.name, kUserChangeHeader))
            return false;
        ++marks;
        well_formed = well_formed && field.value == kUserChangeValue;
        return true;
    });
    return marks == 1 && well_formed && is_write_method(method);
}

// Sharing ownership of the counter lets a hold outlive the WritesInFlight it came from.
WritesInFlight::Hold::Hold(std::shared_ptr<std::atomic<int>> count)
    : m_count(std::move(count))
{
    m_count->fetch_add(1);
}

WritesInFlight::Hold::~Hold()
{
    m_count->fetch_sub(1);
}

// A failed folder creation is not checked here, because opening the note then fails too. Closing
// flushes, so fail() also covers the write itself.
bool note_unsaved_writes(const std::filesystem::path& data_dir)
{
    if (data_dir.empty())
        return false;
    std::error_code error;
    std::filesystem::create_directories(data_dir, error);
    std::ofstream note(data_dir / kNoteName, std::ios::trunc);
    note << "1";
    note.close();
    return !note.fail();
}

bool take_unsaved_writes_note(const std::filesystem::path& data_dir)
{
    if (data_dir.empty())
        return false;
    std::error_code error;
    // False both when no note exists and when removal fails.
    return std::filesystem::remove(data_dir / kNoteName, error);
}

std::string start_page_url(std::string_view origin, bool unsaved)
{
    std::string url = std::string(origin) + "/";
    if (unsaved)
        url += "?" + std::string(kUnsavedFlag) + "=1";
    return url;
}

}
