/*
 * Judges from /proc whether helper processes are still at work. A watch takes a first look at each
 * pid when it is built, and each later look() compares the new reading with the last and records
 * when work was last seen. The const queries read only these records, so their answers are as
 * fresh as the latest look().
 */
#include "shell/process_watch.hpp"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tarvello::shell {

namespace {

// The fields of a /proc stat line after the process name, which may itself hold spaces and
// parentheses; empty when the process is gone.
std::vector<std::string> stat_fields(const std::filesystem::path& file)
{
    std::string stat;
    std::getline(std::ifstream(file), stat);
    auto end_of_name = stat.rfind(')');
    if (end_of_name == std::string::npos)
        return {};
    std::istringstream rest(stat.substr(end_of_name + 1));
    std::vector<std::string> fields;
    for (std::string field; rest >> field;)
        fields.push_back(std::move(field));
    return fields;
}

// Indexes into stat_fields: the state, then the user and system time (fields 3, 14 and 15 of
// proc(5)).
constexpr size_t kState = 0;
// The list starts at field 3, so field 14 sits at index 14 - 3 = 11.
constexpr size_t kUserTime = 11;
constexpr size_t kSystemTime = 12;

}

std::vector<pid_t> child_processes_named(std::string_view prefix)
{
    std::vector<pid_t> found;
    std::error_code error;
    // The kernel lists children per thread that started them, so every thread of this process has
    // to be asked.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream children(task.path() / "children");
        pid_t pid = 0;
        while (children >> pid) {
            std::string name;
            std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
            if (name.rfind(prefix, 0) == 0)
                found.push_back(pid);
        }
    }
    return found;
}

ProcessLook look_at_process(pid_t pid)
{
    const std::filesystem::path dir = "/proc/" + std::to_string(pid);
    auto fields = stat_fields(dir / "stat");
    // The size check makes the indexing below valid and covers a process that is gone. A zombie
    // still has a stat line but can do no more work, so it counts as ended.
    if (fields.size() <= kSystemTime || fields[kState] == "Z" || fields[kState] == "X")
        return {};
    ProcessLook look;
    look.running = true;
    look.cpu_ticks = std::stoull(fields[kUserTime]) + std::stoull(fields[kSystemTime]);
    // The process's own line tells only of its first thread; the work may be on another.
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(dir / "task", error)) {
        auto thread = stat_fields(task.path() / "stat");
        if (thread.empty())
            continue;
        const auto& state = thread[kState];
        if (state == "R" || state == "D" || state == "T" || state == "t") {
            look.busy = true;
            break;
        }
    }
    return look;
}

// The limit is turned into clock ticks once: 10 s at 100 ticks a second is 10000 * 100 / 1000 =
// 1000.
ProcessWatch::ProcessWatch(std::vector<pid_t> pids, Clock::time_point now, std::chrono::milliseconds most_processor_time,
    std::chrono::milliseconds longest_wait)
    : m_most_cpu_ticks(static_cast<unsigned long long>(most_processor_time.count() * sysconf(_SC_CLK_TCK) / 1000))
    , m_began(now)
    , m_longest_wait(longest_wait)
    , m_last_work(now)
{
    for (pid_t pid : pids) {
        m_looks[pid] = look_at_process(pid);
        // Time used before the watch began must not count towards the limit, so it is kept to be
        // subtracted.
        m_first_cpu_ticks[pid] = m_looks[pid].cpu_ticks;
    }
}

void ProcessWatch::look(Clock::time_point now)
{
    for (auto& [pid, last] : m_looks) {
        // An ended process is not looked at again, so a later process that reuses its pid is not
        // taken for it.
        if (!last.running)
            continue;
        auto look = look_at_process(pid);
        // The tick comparison catches work done between two looks by a process that happens to be
        // asleep at both.
        if (look.busy || (look.running && look.cpu_ticks != last.cpu_ticks))
            m_last_work = now;
        if (look.running && look.cpu_ticks - m_first_cpu_ticks[pid] >= m_most_cpu_ticks)
            m_looped = true;
        last = look;
    }
}

bool ProcessWatch::any_running(const std::vector<pid_t>& among) const
{
    // Pids that are not watched count as not running.
    return std::any_of(among.begin(), among.end(), [this](pid_t pid) {
        auto found = m_looks.find(pid);
        return found != m_looks.end() && found->second.running;
    });
}

bool ProcessWatch::hung(Clock::time_point now) const
{
    // The loop verdict is final; restarting the idle time only affects the second test.
    return m_looped || now - m_last_work >= kHungAfter;
}

}
