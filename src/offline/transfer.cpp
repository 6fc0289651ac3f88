#include "offline/transfer.hpp"

#include "config/build_settings.hpp"
#include "lib/uri.hpp"

#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <curl/curl.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvello::offline {

namespace {

using Clock = std::chrono::steady_clock;

const std::string kUserAgent { config::build::kClientName };
constexpr long kConnectTimeoutMs = 10000;
constexpr long kMaxRedirects = 10;
// Large pieces mean fewer writes to the disk for the same body.
constexpr long kReceiveBuffer = 256 * 1024;
// How often a running transfer's limits and stop request are looked at.
constexpr int kCheckIntervalMs = 100;
constexpr int kIdleWaitMs = 60 * 60 * 1000;

struct Transfer {
    CURL* easy { nullptr };
    std::shared_ptr<TransferSink> sink;
    TransferLimits limits;
    std::function<void(TransferEnd)> done;
    Clock::time_point started;
    Clock::time_point last_activity;
    std::string content_encoding;
    bool headers_done { false };
    bool responded { false };
    bool stopped { false };
};

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// Hands the final response to the sink, once; false when the sink refuses it.
bool respond(Transfer& transfer)
{
    if (transfer.responded)
        return !transfer.stopped;
    transfer.responded = true;
    long status = 0;
    curl_off_t length = -1;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    bool decoded = !transfer.content_encoding.empty() && transfer.content_encoding != "identity";
    transfer.stopped = !transfer.sink->on_response(status, length, decoded);
    return !transfer.stopped;
}

size_t on_header(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    transfer.last_activity = Clock::now();
    if (line.starts_with("HTTP/")) {
        // A new response (after an interim answer or a redirect) starts afresh.
        transfer.content_encoding.clear();
        transfer.headers_done = false;
    } else if (auto colon = line.find(':'); colon != std::string_view::npos
               && ascii_iequals(line.substr(0, colon), "content-encoding")) {
        transfer.content_encoding = ascii_lowercase(trim(line.substr(colon + 1)));
    } else if (trim(line).empty()) {
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        // Interim answers and redirects are followed by another response.
        transfer.headers_done = status >= 200 && (status < 300 || status >= 400);
    }
    return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    transfer.last_activity = Clock::now();
    transfer.headers_done = true;
    if (!respond(transfer))
        return CURL_WRITEFUNC_ERROR;
    if (!transfer.sink->on_body({ data, size * count })) {
        transfer.stopped = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return size * count;
}

void configure(Transfer& transfer, const std::string& url)
{
    CURL* easy = transfer.easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    if (transfer.limits.overall.count() > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(transfer.limits.overall.count()));
    // Every encoding libcurl can decode.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
}

// The client: transfers are handed over under a lock and then belong to its thread alone.
class Client {
public:
    Client()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_multi = curl_multi_init();
        m_thread = std::thread([this] { run(); });
        m_thread.detach();
    }

    void start(std::unique_ptr<Transfer> transfer)
    {
        {
            std::lock_guard lock(m_mutex);
            m_pending.push_back(std::move(transfer));
        }
        curl_multi_wakeup(m_multi);
    }

private:
    void run()
    {
        for (;;) {
            adopt_pending();
            int running = 0;
            curl_multi_perform(m_multi, &running);
            collect_finished();
            enforce_limits();
            curl_multi_poll(m_multi, nullptr, 0, m_active.empty() ? kIdleWaitMs : kCheckIntervalMs, nullptr);
        }
    }

    void adopt_pending()
    {
        std::vector<std::unique_ptr<Transfer>> pending;
        {
            std::lock_guard lock(m_mutex);
            pending.swap(m_pending);
        }
        for (auto& transfer : pending) {
            CURL* easy = transfer->easy;
            transfer->started = transfer->last_activity = Clock::now();
            if (curl_multi_add_handle(m_multi, easy) != CURLM_OK) {
                transfer->done(TransferEnd::Failed);
                curl_easy_cleanup(easy);
                continue;
            }
            m_active.emplace(easy, std::move(transfer));
        }
    }

    void collect_finished()
    {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            auto found = m_active.find(message->easy_handle);
            if (found != m_active.end())
                finish(found, end_of(*found->second, message->data.result));
        }
    }

    static TransferEnd end_of(Transfer& transfer, CURLcode result)
    {
        if (transfer.stopped)
            return TransferEnd::Stopped;
        if (result == CURLE_OK)
            return respond(transfer) ? TransferEnd::Complete : TransferEnd::Stopped;
        if (result == CURLE_PARTIAL_FILE)
            return TransferEnd::Short;
        return TransferEnd::Failed;
    }

    void enforce_limits()
    {
        auto now = Clock::now();
        for (auto it = m_active.begin(); it != m_active.end();) {
            auto current = it++;
            Transfer& transfer = *current->second;
            if (transfer.sink->should_stop())
                finish(current, TransferEnd::Stopped);
            else if (!transfer.headers_done && now - transfer.started > transfer.limits.answer_wait)
                finish(current, TransferEnd::Failed);
            else if (transfer.headers_done && transfer.limits.stall.count() > 0 && now - transfer.last_activity > transfer.limits.stall)
                finish(current, TransferEnd::Stalled);
        }
    }

    void finish(std::map<CURL*, std::unique_ptr<Transfer>>::iterator found, TransferEnd end)
    {
        auto transfer = std::move(found->second);
        m_active.erase(found);
        curl_multi_remove_handle(m_multi, transfer->easy);
        curl_easy_cleanup(transfer->easy);
        transfer->done(end);
    }

    CURLM* m_multi { nullptr };
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Transfer>> m_pending;
    std::map<CURL*, std::unique_ptr<Transfer>> m_active;
};

// Built once, on first use, even when several downloads ask at the same moment; it lives for
// the rest of the run (its thread never ends), so it is never destroyed.
Client& offline_http_client()
{
    static Client* client = new Client();
    return *client;
}

}

std::optional<WebUrl> parse_url(std::string_view text)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string owned(text);
    if (curl_url_set(handle.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    auto part = [&](CURLUPart which) -> std::optional<std::string> {
        char* value = nullptr;
        if (curl_url_get(handle.get(), which, &value, 0) != CURLUE_OK)
            return std::nullopt;
        std::string copy(value);
        curl_free(value);
        return copy;
    };
    auto scheme = part(CURLUPART_SCHEME);
    auto url = part(CURLUPART_URL);
    if (!scheme || !url)
        return std::nullopt;
    return WebUrl { ascii_lowercase(*scheme), std::move(*url) };
}

boost::asio::awaitable<TransferEnd> fetch(std::string url, TransferLimits limits, std::shared_ptr<TransferSink> sink)
{
    auto executor = co_await boost::asio::this_coro::executor;
    auto handed_over = std::make_shared<std::atomic<bool>>(false);
    auto initiate = [executor, handed_over, url = std::move(url), limits, sink = std::move(sink)](auto handler) mutable {
        auto shared = std::make_shared<decltype(handler)>(std::move(handler));
        auto transfer = std::make_unique<Transfer>();
        transfer->easy = curl_easy_init();
        transfer->sink = std::move(sink);
        transfer->limits = limits;
        transfer->done = [executor, shared, handed_over](TransferEnd end) {
            boost::asio::post(executor, [shared, end] { std::move(*shared)(end); });
            handed_over->store(true, std::memory_order_release);
        };
        if (!transfer->easy) {
            transfer->done(TransferEnd::Failed);
            return;
        }
        configure(*transfer, url);
        offline_http_client().start(std::move(transfer));
    };
    auto end = co_await boost::asio::async_initiate<decltype(boost::asio::use_awaitable), void(TransferEnd)>(
        std::move(initiate), boost::asio::use_awaitable);
    // The client's thread may resume this coroutine and still be inside `post` for a moment;
    // wait until it has left, so that the caller may tear its executor down at once.
    while (!handed_over->load(std::memory_order_acquire))
        std::this_thread::yield();
    co_return end;
}

}
