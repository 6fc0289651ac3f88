#pragma once

// WebKit's helper processes as a quit waits for them: the network process holds what the pages
// stored until it has written it, and a web process must live until the network process has
// taken what it sent. A quit that gave up on them after a fixed time lost those values whenever
// a loaded machine made them slower than that, so the wait lasts as long as they are at work, and
// ends early only for processes that hang: they have all sat asleep, using no processor time,
// for a while, or one has used far more processor time than any of this work takes (a page that
// loops for ever). A load that only slows them does neither.
// Yet a quit must end: a helper held stopped, or kept at work by a page that stays busy in small
// steps, would hold it for ever, and a start made meanwhile waits for it. So the watch also runs
// out of time, long after any loaded machine has let the helpers finish.
//
// Main thread (the quit's poll).

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string_view>
#include <vector>

namespace tarvello::shell {

// The children of this process whose name (cut to 15 characters) starts with `prefix`.
std::vector<pid_t> child_processes_named(std::string_view prefix);

// One look at a process.
struct ProcessLook {
    // False once the process has ended, whether or not it has been reaped yet.
    bool running { false };
    // A thread runs, waits for a processor or for the disk, or the process is held stopped (by a
    // debugger, say), which it will go on from.
    bool busy { false };
    // Processor time used so far by all its threads, in clock ticks.
    unsigned long long cpu_ticks { 0 };
};

ProcessLook look_at_process(pid_t pid);

class ProcessWatch {
public:
    using Clock = std::chrono::steady_clock;

    // How long the watched processes may all sit asleep without using the processor before they
    // count as hung.
    static constexpr std::chrono::seconds kHungAfter { 5 };
    // How much processor time one of them may use while watched before it counts as hung (the
    // quit's work takes a few milliseconds of it).
    static constexpr std::chrono::seconds kMostProcessorTime { 10 };
    // How long the watch lasts whatever the processes do.
    static constexpr std::chrono::seconds kLongestWait { 20 };

    ProcessWatch() = default;
    ProcessWatch(std::vector<pid_t> pids, Clock::time_point now, std::chrono::milliseconds most_processor_time = kMostProcessorTime,
        std::chrono::milliseconds longest_wait = kLongestWait);

    // Looks at every watched process that still ran at the last look.
    void look(Clock::time_point now);
    bool any_running(const std::vector<pid_t>& among) const;
    // True when no watched process has been at work (busy, or used processor time between two
    // looks) for kHungAfter, or one has used kMostProcessorTime since the watch began.
    bool hung(Clock::time_point now) const;
    // True once the watch has lasted its longest wait; work given to the processes since does
    // not lengthen it.
    bool out_of_time(Clock::time_point now) const { return now - m_began >= m_longest_wait; }
    // Hung, or out of time: the processes are no longer waited for.
    bool let_go(Clock::time_point now) const { return hung(now) || out_of_time(now); }
    // The processes were just given something to do (their connection to us closed, say): the
    // time they may sit idle starts again.
    void restart_idle_time(Clock::time_point now) { m_last_work = now; }

private:
    std::map<pid_t, ProcessLook> m_looks;
    std::map<pid_t, unsigned long long> m_first_cpu_ticks;
    unsigned long long m_most_cpu_ticks { 0 };
    bool m_looped { false };
    Clock::time_point m_began {};
    std::chrono::milliseconds m_longest_wait { kLongestWait };
    Clock::time_point m_last_work {};
};

}
