#include "net/curl_multi.hpp"

#include "lib/uri.hpp"
#include "net/errors.hpp"

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/execution/context.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/query.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <curl/curl.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvello::net {

namespace {

using Clock = std::chrono::steady_clock;

// While exchanges run, their limits and their sinks' stop requests are looked at this often.
constexpr int kCheckIntervalMs = 100;
// With nothing running, only a new exchange or the end of the transport wakes the thread.
constexpr int kIdleWaitMs = 60 * 60 * 1000;
// How much of a body may wait for the writer thread before the exchange pauses; it resumes once
// half of that is written.
constexpr size_t kWriterBacklog = 2 * 1024 * 1024;

// Each owner adopts the handle it is given and frees it when it goes.
struct CurlEasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyCleanup>;

struct CurlMultiCleanup {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
using CurlMultiHandle = std::unique_ptr<CURLM, CurlMultiCleanup>;

struct CurlShareCleanup {
    void operator()(CURLSH* handle) const { curl_share_cleanup(handle); }
};
using CurlShare = std::unique_ptr<CURLSH, CurlShareCleanup>;

struct CurlSlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistFree>;

// An easy handle's place in a multi handle: it leaves the multi handle when this goes, so that
// it is never cleaned up while the multi handle still drives it. Adopts nothing.
class Membership {
public:
    Membership() = default;
    ~Membership()
    {
        if (m_multi)
            curl_multi_remove_handle(m_multi, m_easy);
    }
    Membership(const Membership&) = delete;
    Membership& operator=(const Membership&) = delete;

    bool join(CURLM* multi, CURL* easy)
    {
        if (curl_multi_add_handle(multi, easy) != CURLM_OK)
            return false;
        m_multi = multi;
        m_easy = easy;
        return true;
    }

private:
    CURLM* m_multi { nullptr };
    CURL* m_easy { nullptr };
};

// curl's process-wide set-up, done once for every client of the transport.
void ensure_curl_initialised()
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

bool append(CurlSlist& list, const std::string& line)
{
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown)
        return false;
    (void)list.release();
    list.reset(grown);
    return true;
}

std::string_view trim_line(std::string_view text)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

// Tells whether an execution context still exists. The transport outlives the task runtime (it is
// process-wide), so an exchange that ends after the runtime is gone must not post to it.
class ContextWatch final : public boost::asio::execution_context::service {
public:
    struct Alive {
        std::mutex lock;
        bool value { true };
    };

    using key_type = ContextWatch;
    static inline boost::asio::execution_context::id id;

    explicit ContextWatch(boost::asio::execution_context& context)
        : service(context)
    {
    }

    void shutdown() override
    {
        std::lock_guard guard(alive->lock);
        alive->value = false;
    }

    std::shared_ptr<Alive> alive { std::make_shared<Alive>() };
};

ExchangeEnd ended(Ending ending, std::string_view reason)
{
    ExchangeEnd end;
    end.ending = ending;
    end.reason = reason;
    return end;
}

ExchangeEnd ended(Ending ending, const ErrorText& text)
{
    return ended(ending, text.message);
}

// What the caller hands over and waits for; shared with the awaiting task and, for a sink on the
// writer thread, with the tasks that feed it.
struct Job {
    Exchange exchange;
    std::shared_ptr<AnswerSink> sink;
    std::optional<ExchangeEnd> end;
    std::function<void()> complete;
    // Set by the I/O thread when the exchange starts; read by it only.
    CURL* easy { nullptr };

    // For a sink on the writer thread: whether it refused the answer or asked to stop, whether a
    // stop check waits for the writer, and the backlog of body bytes not yet written.
    std::atomic<bool> refused { false };
    std::atomic<bool> check_pending { false };
    std::mutex backlog_lock;
    size_t backlog { 0 };
    bool paused { false };

    bool on_writer_thread() const { return exchange.sink_thread == SinkThread::Writer; }

    void settle(ExchangeEnd outcome)
    {
        end.emplace(std::move(outcome));
        auto done = std::move(complete);
        done();
    }
};

// Runs the sinks that may wait on a thread of their own, one call at a time and in the order the
// calls were handed over, so that the I/O thread never waits for a disk.
class SinkWriter {
public:
    explicit SinkWriter(std::function<void(std::shared_ptr<Job>)> resume)
        : m_resume(std::move(resume))
    {
    }

    template<typename Task>
    void post(Task task)
    {
        boost::asio::post(m_pool, std::move(task));
    }

    // Asks the I/O thread to read a paused exchange's body again.
    void resume(std::shared_ptr<Job> job) { m_resume(std::move(job)); }

    // Runs what was handed over, then ends the thread.
    void join() { m_pool.join(); }

private:
    std::function<void(std::shared_ptr<Job>)> m_resume;
    boost::asio::thread_pool m_pool { 1 };
};

// Settles a job whose sink runs on the writer thread, once everything handed to the sink before
// has run: a sink that refused or stopped makes the exchange stopped, whatever else ended it.
void settle_after_sink(Job& job, ExchangeEnd end)
{
    if (end.ending == Ending::Complete && !job.refused && !job.sink->on_complete())
        job.refused = true;
    if (job.refused)
        end = ended(Ending::Stopped, errors::kSinkStopped);
    job.settle(std::move(end));
}

// A job's curl side, touched by the I/O thread only. The members go in reverse order: the easy
// handle leaves the multi handle, then it is cleaned up, then the lists it pointed at are freed.
struct Running {
    std::shared_ptr<Job> job;
    SinkWriter* writer { nullptr };
    CURLSH* handed_addresses { nullptr };
    CurlSlist header_lines;
    CurlSlist resolve;
    CurlEasy easy;
    Membership membership;

    AnswerHead head;
    bool head_done { false };
    // The sink refused the answer or asked to stop.
    bool stopped { false };
    // Paused until the writer has room for the body again: waiting for the disk, not the network.
    bool waiting_for_writer { false };
    Clock::time_point started;
    Clock::time_point last_activity;

    // Whether an answer of `status` ends the head: not an interim answer, and not a redirect the
    // transport follows on its own.
    bool is_final(long status) const
    {
        bool followed = job->exchange.settings.follow_redirects > 0 && status >= 300 && status < 400;
        return status >= 200 && !followed;
    }

    // Hands the final head to the sink, once; false when the sink refuses it.
    bool deliver_head()
    {
        if (head_done)
            return !stopped;
        head_done = true;
        long status = 0;
        char* address = nullptr;
        curl_off_t length = -1;
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(easy.get(), CURLINFO_PRIMARY_IP, &address);
        curl_easy_getinfo(easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        head.status = static_cast<int>(status);
        head.remote_address = address ? address : "";
        head.announced_length = length;
        if (job->exchange.on_head)
            job->exchange.on_head(head.status, head.remote_address);
        if (job->on_writer_thread()) {
            writer->post([job = job, head = head] {
                if (!job->refused && !job->sink->on_head(head))
                    job->refused = true;
            });
            return true;
        }
        stopped = !job->sink->on_head(head);
        return !stopped;
    }

    // Hands a piece of the body to a sink on the writer thread. Answers the piece's size when it
    // is taken, CURL_WRITEFUNC_PAUSE when the backlog has no room for it (curl keeps it and hands
    // it over again once resumed) and CURL_WRITEFUNC_ERROR when the sink has stopped.
    size_t hand_to_writer(std::string_view piece)
    {
        if (job->refused) {
            stopped = true;
            return CURL_WRITEFUNC_ERROR;
        }
        {
            std::lock_guard guard(job->backlog_lock);
            if (job->backlog > 0 && job->backlog + piece.size() > kWriterBacklog) {
                job->paused = true;
                waiting_for_writer = true;
                return CURL_WRITEFUNC_PAUSE;
            }
            job->backlog += piece.size();
        }
        writer->post([job = job, writer = writer, piece = std::string(piece)] {
            if (!job->refused && !job->sink->on_body(piece))
                job->refused = true;
            bool resume = false;
            {
                std::lock_guard guard(job->backlog_lock);
                job->backlog -= piece.size();
                resume = job->paused && job->backlog <= kWriterBacklog / 2;
                job->paused = job->paused && !resume;
            }
            if (resume)
                writer->resume(job);
        });
        return piece.size();
    }

    // Whether the sink wants the exchange to end. A sink on the writer thread is asked there, and
    // its answer is seen at the next check.
    bool sink_stops()
    {
        if (!job->on_writer_thread())
            return job->sink->should_stop();
        if (!job->check_pending.exchange(true)) {
            writer->post([job = job] {
                if (!job->refused && job->sink->should_stop())
                    job->refused = true;
                job->check_pending = false;
            });
        }
        return job->refused;
    }
};

size_t on_header(char* data, size_t size, size_t count, void* user)
{
    auto& running = *static_cast<Running*>(user);
    std::string_view line(data, size * count);
    running.last_activity = Clock::now();
    // Trailers and anything after the answer's own header block are not headers of the answer.
    if (running.head_done)
        return line.size();
    if (line.starts_with("HTTP/")) {
        // A new header block: the interim answers (100 Continue) and followed redirects before
        // it do not count.
        running.head.headers.clear();
        return line.size();
    }
    if (trim_line(line).empty()) {
        long status = 0;
        curl_easy_getinfo(running.easy.get(), CURLINFO_RESPONSE_CODE, &status);
        if (running.is_final(status) && !running.deliver_head())
            return 0;
        return line.size();
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return line.size();
    running.head.headers.push_back({ ascii_lowercase(trim_line(line.substr(0, colon))), std::string(trim_line(line.substr(colon + 1))) });
    return line.size();
}

size_t on_body(char* data, size_t size, size_t count, void* user)
{
    auto& running = *static_cast<Running*>(user);
    running.last_activity = Clock::now();
    if (!running.deliver_head())
        return CURL_WRITEFUNC_ERROR;
    if (running.job->on_writer_thread())
        return running.hand_to_writer({ data, size * count });
    if (!running.job->sink->on_body({ data, size * count })) {
        running.stopped = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return size * count;
}

ExchangeEnd transport_end(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return ended(Ending::TimedOut, curl_easy_strerror(code));
    case CURLE_PARTIAL_FILE:
        return ended(Ending::Short, curl_easy_strerror(code));
    default:
        return ended(Ending::Failed, curl_easy_strerror(code));
    }
}

ExchangeEnd end_of(Running& running, CURLcode code)
{
    if (running.stopped)
        return ended(Ending::Stopped, errors::kSinkStopped);
    if (code != CURLE_OK)
        return transport_end(code);
    // A sink on the writer thread is asked whether it takes the answer once it has the rest.
    if (!running.deliver_head() || (!running.job->on_writer_thread() && !running.job->sink->on_complete()))
        return ended(Ending::Stopped, errors::kSinkStopped);
    CURL* easy = running.easy.get();
    long status = 0;
    char* address = nullptr;
    char* redirect = nullptr;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(easy, CURLINFO_PRIMARY_IP, &address);
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &redirect);
    ExchangeEnd end;
    end.ending = Ending::Complete;
    end.status = static_cast<int>(status);
    end.remote_address = address ? address : "";
    end.redirect_url = redirect ? redirect : "";
    return end;
}

template<typename Set>
void set_method_and_body(const Exchange& exchange, Set& set)
{
    if (exchange.method == "GET") {
        set(CURLOPT_HTTPGET, 1L);
    } else if (exchange.method == "HEAD") {
        set(CURLOPT_NOBODY, 1L);
    } else {
        if (exchange.body) {
            set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(exchange.body->size()));
            set(CURLOPT_POSTFIELDS, exchange.body->data());
        }
        set(CURLOPT_CUSTOMREQUEST, exchange.method.c_str());
    }
}

bool set_headers(Running& running)
{
    const auto& exchange = running.job->exchange;
    bool ok = true;
    bool has_content_type = false;
    for (const auto& field : exchange.headers) {
        has_content_type = has_content_type || ascii_iequals(field.name, "content-type");
        // "Name;" is curl's way of sending a header with an empty value.
        ok = ok && append(running.header_lines, field.value.empty() ? field.name + ";" : field.name + ": " + field.value);
    }
    // No "Expect: 100-continue" round trip before a body; and no form type made up by curl
    // for a body the caller sent without one.
    ok = ok && append(running.header_lines, "Expect:");
    if (exchange.body && !has_content_type)
        ok = ok && append(running.header_lines, "Content-Type:");
    return ok;
}

bool configure(Running& running)
{
    running.easy.reset(curl_easy_init());
    CURL* easy = running.easy.get();
    if (!easy)
        return false;
    const auto& exchange = running.job->exchange;
    const auto& settings = exchange.settings;
    bool ok = true;
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };
    set(CURLOPT_PRIVATE, &running);
    set(CURLOPT_URL, exchange.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_USERAGENT, settings.user_agent.c_str());
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    // Over TLS the handshake tells at once whether a connection multiplexes, so waiting
    // for it beats opening another; over plain HTTP it would wait for a whole answer.
    set(CURLOPT_PIPEWAIT, settings.wait_for_multiplexing && exchange.url.starts_with("https:") ? 1L : 0L);
    // An empty list is curl's way of offering every encoding it can decode.
    set(CURLOPT_ACCEPT_ENCODING, settings.accept_encoding.c_str());
    if (settings.keepalive_idle.count() > 0) {
        set(CURLOPT_TCP_KEEPALIVE, 1L);
        set(CURLOPT_TCP_KEEPIDLE, static_cast<long>(settings.keepalive_idle.count()));
    }
    if (settings.idle_timeout.count() > 0)
        set(CURLOPT_MAXAGE_CONN, static_cast<long>(settings.idle_timeout.count()));
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(exchange.connect_timeout.count()));
    if (exchange.timeout.count() > 0)
        set(CURLOPT_TIMEOUT_MS, static_cast<long>(exchange.timeout.count()));
    if (settings.follow_redirects > 0) {
        set(CURLOPT_FOLLOWLOCATION, 1L);
        set(CURLOPT_MAXREDIRS, static_cast<long>(settings.follow_redirects));
        set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    } else {
        // Redirects are followed by the caller, which decides what may go along.
        set(CURLOPT_FOLLOWLOCATION, 0L);
    }
    if (settings.receive_buffer > 0)
        set(CURLOPT_BUFFERSIZE, static_cast<long>(settings.receive_buffer));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(CURLOPT_HEADERFUNCTION, on_header);
    set(CURLOPT_HEADERDATA, &running);
    set(CURLOPT_WRITEFUNCTION, on_body);
    set(CURLOPT_WRITEDATA, &running);
    if (!exchange.resolve_entry.empty()) {
        ok = ok && append(running.resolve, exchange.resolve_entry);
        set(CURLOPT_RESOLVE, running.resolve.get());
        // curl keeps handed-in addresses for good in the name cache it resolves from; in a cache
        // of their own they never stand in for a look-up of the transport's other clients.
        if (running.handed_addresses)
            set(CURLOPT_SHARE, running.handed_addresses);
    }
    set_method_and_body(exchange, set);
    ok = ok && set_headers(running);
    set(CURLOPT_HTTPHEADER, running.header_lines.get());
    return ok;
}

// Collects an answer in memory, for `perform`.
class MemorySink final : public AnswerSink {
public:
    bool on_head(const AnswerHead& head) override
    {
        headers = head.headers;
        return true;
    }
    bool on_body(std::string_view piece) override
    {
        body.append(piece);
        return true;
    }

    Headers headers;
    std::string body;
};

}

struct CurlMulti::Impl {
    Impl()
    {
        ensure_curl_initialised();
        multi.reset(curl_multi_init());
        // Keep enough idle connections for a burst of page requests to come back to.
        if (multi)
            curl_multi_setopt(multi.get(), CURLMOPT_MAXCONNECTS, 64L);
        // Used by the I/O thread alone, so it needs no lock functions.
        handed_addresses.reset(curl_share_init());
        if (handed_addresses)
            curl_share_setopt(handed_addresses.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        if (multi)
            thread = std::thread([this] { run(); });
    }

    ~Impl()
    {
        {
            std::lock_guard guard(lock);
            stopping = true;
        }
        if (thread.joinable()) {
            curl_multi_wakeup(multi.get());
            thread.join();
        }
        // The jobs the I/O thread failed on its way out settle there once their sinks are done.
        writer.join();
    }

    void submit(std::shared_ptr<Job> job)
    {
        {
            std::lock_guard guard(lock);
            if (multi && !stopping) {
                incoming.push_back(std::move(job));
                curl_multi_wakeup(multi.get());
                return;
            }
        }
        job->settle(ended(Ending::Failed, errors::kClientUnavailable));
    }

    // From the writer thread: the backlog of a paused exchange has room again.
    void resume(std::shared_ptr<Job> job)
    {
        std::lock_guard guard(lock);
        if (stopping)
            return;
        resuming.push_back(std::move(job));
        curl_multi_wakeup(multi.get());
    }

    void run()
    {
        for (;;) {
            std::vector<std::shared_ptr<Job>> starting;
            std::vector<std::shared_ptr<Job>> resumed;
            {
                std::lock_guard guard(lock);
                if (stopping)
                    break;
                starting.swap(incoming);
                resumed.swap(resuming);
            }
            for (auto& job : starting)
                start(std::move(job));
            for (auto& job : resumed)
                unpause(*job);
            int running = 0;
            curl_multi_perform(multi.get(), &running);
            collect_finished();
            enforce_limits();
            curl_multi_poll(multi.get(), nullptr, 0, active.empty() ? kIdleWaitMs : kCheckIntervalMs, nullptr);
        }
        fail_all();
    }

    void start(std::shared_ptr<Job> job)
    {
        auto running = std::make_unique<Running>();
        running->job = job;
        running->writer = &writer;
        running->handed_addresses = handed_addresses.get();
        if (!configure(*running)) {
            running.reset();
            settle(std::move(job), ended(Ending::Failed, errors::kNotPrepared));
            return;
        }
        CURL* easy = running->easy.get();
        if (!running->membership.join(multi.get(), easy)) {
            running.reset();
            settle(std::move(job), ended(Ending::Failed, errors::kNotStarted));
            return;
        }
        running->started = running->last_activity = Clock::now();
        job->easy = easy;
        active.emplace(easy, std::move(running));
    }

    void unpause(Job& job)
    {
        auto found = active.find(job.easy);
        if (found == active.end() || found->second->job.get() != &job)
            return;
        // Waiting for the writer was not waiting for the network.
        found->second->waiting_for_writer = false;
        found->second->last_activity = Clock::now();
        curl_easy_pause(job.easy, CURLPAUSE_CONT);
    }

    void collect_finished()
    {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            auto found = active.find(message->easy_handle);
            if (found != active.end())
                finish(found, end_of(*found->second, message->data.result));
        }
    }

    void enforce_limits()
    {
        auto now = Clock::now();
        for (auto it = active.begin(); it != active.end();) {
            auto current = it++;
            Running& running = *current->second;
            const auto& exchange = running.job->exchange;
            if (running.sink_stops())
                finish(current, ended(Ending::Stopped, errors::kSinkStopped));
            else if (!running.head_done && exchange.answer_wait.count() > 0 && now - running.started > exchange.answer_wait)
                finish(current, ended(Ending::TimedOut, errors::kNoAnswerInTime));
            else if (running.head_done && exchange.stall.count() > 0 && now - running.last_activity > exchange.stall && !running.waiting_for_writer)
                finish(current, ended(Ending::Stalled, errors::kAnswerStalled));
        }
    }

    // Lets go of the curl side first, so the caller never resumes while the handle is in use.
    void finish(std::map<CURL*, std::unique_ptr<Running>>::iterator found, ExchangeEnd end)
    {
        auto job = std::move(found->second->job);
        active.erase(found);
        settle(std::move(job), std::move(end));
    }

    void settle(std::shared_ptr<Job> job, ExchangeEnd end)
    {
        if (!job->on_writer_thread())
            return job->settle(std::move(end));
        writer.post([job, end = std::move(end)]() mutable { settle_after_sink(*job, std::move(end)); });
    }

    void fail_all()
    {
        std::vector<std::shared_ptr<Job>> left;
        {
            std::lock_guard guard(lock);
            left.swap(incoming);
        }
        for (auto& [easy, running] : active)
            left.push_back(std::move(running->job));
        active.clear();
        for (auto& job : left)
            settle(std::move(job), ended(Ending::Failed, errors::kClientStopped));
    }

    CurlMultiHandle multi;
    // The name cache of the exchanges that hand in their addresses; goes after their handles.
    CurlShare handed_addresses;
    std::mutex lock;
    std::vector<std::shared_ptr<Job>> incoming;
    std::vector<std::shared_ptr<Job>> resuming;
    bool stopping { false };
    // Touched by the I/O thread only; goes before the multi handle it belongs to.
    std::map<CURL*, std::unique_ptr<Running>> active;
    SinkWriter writer { [this](std::shared_ptr<Job> job) { resume(std::move(job)); } };
    std::thread thread;
};

CurlMulti::CurlMulti()
    : m_impl(std::make_unique<Impl>())
{
}

CurlMulti::~CurlMulti() = default;

boost::asio::awaitable<ExchangeEnd> CurlMulti::stream(Exchange exchange, std::shared_ptr<AnswerSink> sink)
{
    auto job = std::make_shared<Job>();
    job->exchange = std::move(exchange);
    job->sink = std::move(sink);
    // The initiation captures only pointers: g++ 12 may destroy the temporaries of a co_await
    // expression twice, which a captured shared_ptr would not survive.
    auto* impl = m_impl.get();
    auto* owner = &job;
    co_await boost::asio::async_initiate<decltype(boost::asio::use_awaitable), void()>(
        [impl, owner](auto handler) {
            auto executor = boost::asio::get_associated_executor(handler);
            auto& context = boost::asio::query(executor, boost::asio::execution::context);
            auto alive = boost::asio::use_service<ContextWatch>(context).alive;
            auto held = std::make_shared<decltype(handler)>(std::move(handler));
            // Completes on the caller's executor, never on the I/O thread. When the runtime has
            // shut down meanwhile, the suspended task is left as it is: destroying it would
            // touch the dead runtime. The post happens under the watch's lock, so the runtime
            // cannot be torn down while the I/O thread is still inside it.
            (*owner)->complete = [executor, alive, held]() mutable {
                std::lock_guard guard(alive->lock);
                if (alive->value)
                    boost::asio::post(executor, [held] { std::move (*held)(); });
                else
                    static_cast<void>(new auto(std::move(held)));
            };
            impl->submit(*owner);
        },
        boost::asio::use_awaitable);
    co_return std::move(*job->end);
}

boost::asio::awaitable<Result<ExchangeAnswer>> CurlMulti::perform(Exchange exchange)
{
    auto sink = std::make_shared<MemorySink>();
    auto end = co_await stream(std::move(exchange), sink);
    if (end.ending != Ending::Complete)
        co_return make_error(std::string(end.ending == Ending::TimedOut ? errors::kTimeout : errors::kNetwork), std::move(end.reason));
    co_return ExchangeAnswer { end.status, std::move(sink->headers), std::move(sink->body), std::move(end.remote_address), std::move(end.redirect_url) };
}

CurlMulti& shared_curl_multi()
{
    // Ends with the run: exchanges still running then fail, and the thread is joined before
    // anything built before it (the shared client's address store) is torn down.
    static CurlMulti transport;
    return transport;
}

}
