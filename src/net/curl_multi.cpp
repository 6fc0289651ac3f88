#include "net/curl_multi.hpp"

#include "lib/uri.hpp"
#include "net/errors.hpp"

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/execution/context.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/query.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <curl/curl.h>

#include <map>
#include <mutex>
#include <thread>

namespace tarvello::net {

namespace {

struct CurlEasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyCleanup>;

struct CurlSlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistFree>;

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

// Tells whether an execution context still exists. The client outlives the task runtime (it is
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

Error transport_error(CURLcode code)
{
    return make_error(std::string(code == CURLE_OPERATION_TIMEDOUT ? errors::kTimeout : errors::kNetwork), curl_easy_strerror(code));
}

struct Transfer {
    Exchange exchange;
    CurlEasy easy;
    CurlSlist header_lines;
    CurlSlist resolve;
    ExchangeAnswer answer;
    bool head_done { false };
    std::optional<Result<ExchangeAnswer>> result;
    std::function<void()> complete;

    void settle(Result<ExchangeAnswer> outcome)
    {
        result.emplace(std::move(outcome));
        auto done = std::move(complete);
        done();
    }
};

size_t on_body(char* data, size_t size, size_t count, void* user)
{
    static_cast<Transfer*>(user)->answer.body.append(data, size * count);
    return size * count;
}

size_t on_header(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    // Trailers and anything after the answer's own header block are not headers of the answer.
    if (transfer.head_done)
        return line.size();
    if (line.starts_with("HTTP/")) {
        // A new header block: the interim answers (100 Continue) before it do not count.
        transfer.answer.headers.clear();
        return line.size();
    }
    if (trim_line(line).empty()) {
        long status = 0;
        curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &status);
        if (status >= 200) {
            transfer.head_done = true;
            char* address = nullptr;
            curl_easy_getinfo(transfer.easy.get(), CURLINFO_PRIMARY_IP, &address);
            if (transfer.exchange.on_head)
                transfer.exchange.on_head(static_cast<int>(status), address ? address : "");
        }
        return line.size();
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return line.size();
    transfer.answer.headers.push_back({ ascii_lowercase(trim_line(line.substr(0, colon))), std::string(trim_line(line.substr(colon + 1))) });
    return line.size();
}

}

struct CurlMulti::Impl {
    explicit Impl(TransportSettings settings)
        : settings(std::move(settings))
    {
        ensure_curl_initialised();
        multi = curl_multi_init();
        // Keep enough idle connections for a burst of page requests to come back to.
        if (multi)
            curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, 64L);
        if (multi)
            thread = std::thread([this] { run(); });
    }

    ~Impl()
    {
        {
            std::lock_guard guard(lock);
            stopping = true;
        }
        if (multi) {
            curl_multi_wakeup(multi);
            thread.join();
            curl_multi_cleanup(multi);
        }
    }

    void submit(std::shared_ptr<Transfer> transfer)
    {
        {
            std::lock_guard guard(lock);
            if (multi && !stopping) {
                incoming.push_back(std::move(transfer));
                curl_multi_wakeup(multi);
                return;
            }
        }
        transfer->settle(Error(errors::kClientUnavailable));
    }

    void run()
    {
        for (;;) {
            std::vector<std::shared_ptr<Transfer>> starting;
            {
                std::lock_guard guard(lock);
                if (stopping)
                    break;
                starting.swap(incoming);
            }
            for (auto& transfer : starting)
                start(std::move(transfer));
            int running = 0;
            curl_multi_perform(multi, &running);
            collect_finished();
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        fail_all();
    }

    void start(std::shared_ptr<Transfer> transfer)
    {
        if (!configure(*transfer)) {
            transfer->easy.reset();
            transfer->settle(Error(errors::kNotPrepared));
            return;
        }
        CURL* easy = transfer->easy.get();
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            transfer->easy.reset();
            transfer->settle(Error(errors::kNotStarted));
            return;
        }
        active.emplace(easy, std::move(transfer));
    }

    bool configure(Transfer& transfer)
    {
        transfer.easy.reset(curl_easy_init());
        CURL* easy = transfer.easy.get();
        if (!easy)
            return false;
        const auto& exchange = transfer.exchange;
        bool ok = true;
        auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };
        set(CURLOPT_PRIVATE, &transfer);
        set(CURLOPT_URL, exchange.url.c_str());
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_USERAGENT, settings.user_agent.c_str());
        set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
        // Over TLS the handshake tells at once whether a connection multiplexes, so waiting
        // for it beats opening another; over plain HTTP it would wait for a whole answer.
        set(CURLOPT_PIPEWAIT, exchange.url.starts_with("https:") ? 1L : 0L);
        set(CURLOPT_ACCEPT_ENCODING, "gzip, br");
        set(CURLOPT_TCP_KEEPALIVE, 1L);
        set(CURLOPT_TCP_KEEPIDLE, static_cast<long>(settings.keepalive_idle.count()));
        set(CURLOPT_MAXAGE_CONN, static_cast<long>(settings.idle_timeout.count()));
        set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(exchange.connect_timeout.count()));
        set(CURLOPT_TIMEOUT_MS, static_cast<long>(exchange.timeout.count()));
        // Redirects are followed by the caller, which decides what may go along.
        set(CURLOPT_FOLLOWLOCATION, 0L);
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        set(CURLOPT_HEADERFUNCTION, on_header);
        set(CURLOPT_HEADERDATA, &transfer);
        set(CURLOPT_WRITEFUNCTION, on_body);
        set(CURLOPT_WRITEDATA, &transfer);
        if (!exchange.resolve_entry.empty()) {
            ok = ok && append(transfer.resolve, exchange.resolve_entry);
            set(CURLOPT_RESOLVE, transfer.resolve.get());
        }
        set_method_and_body(transfer.exchange, set);
        ok = ok && set_headers(transfer);
        set(CURLOPT_HTTPHEADER, transfer.header_lines.get());
        return ok;
    }

    template<typename Set>
    static void set_method_and_body(const Exchange& exchange, Set& set)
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

    static bool set_headers(Transfer& transfer)
    {
        const auto& exchange = transfer.exchange;
        bool ok = true;
        bool has_content_type = false;
        for (const auto& field : exchange.headers) {
            has_content_type = has_content_type || ascii_iequals(field.name, "content-type");
            // "Name;" is curl's way of sending a header with an empty value.
            ok = ok && append(transfer.header_lines, field.value.empty() ? field.name + ";" : field.name + ": " + field.value);
        }
        // No "Expect: 100-continue" round trip before a body; and no form type made up by curl
        // for a body the caller sent without one.
        ok = ok && append(transfer.header_lines, "Expect:");
        if (exchange.body && !has_content_type)
            ok = ok && append(transfer.header_lines, "Content-Type:");
        return ok;
    }

    void collect_finished()
    {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            auto found = active.find(message->easy_handle);
            if (found == active.end())
                continue;
            auto transfer = std::move(found->second);
            active.erase(found);
            auto outcome = outcome_of(*transfer, message->data.result);
            curl_multi_remove_handle(multi, transfer->easy.get());
            transfer->easy.reset();
            transfer->settle(std::move(outcome));
        }
    }

    static Result<ExchangeAnswer> outcome_of(Transfer& transfer, CURLcode code)
    {
        if (code != CURLE_OK)
            return transport_error(code);
        CURL* easy = transfer.easy.get();
        long status = 0;
        char* address = nullptr;
        char* redirect = nullptr;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(easy, CURLINFO_PRIMARY_IP, &address);
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &redirect);
        auto answer = std::move(transfer.answer);
        answer.status = static_cast<int>(status);
        answer.remote_address = address ? address : "";
        answer.redirect_url = redirect ? redirect : "";
        return answer;
    }

    void fail_all()
    {
        std::vector<std::shared_ptr<Transfer>> left;
        {
            std::lock_guard guard(lock);
            left.swap(incoming);
        }
        for (auto& [easy, transfer] : active) {
            curl_multi_remove_handle(multi, easy);
            left.push_back(std::move(transfer));
        }
        active.clear();
        for (auto& transfer : left) {
            transfer->easy.reset();
            transfer->settle(Error(errors::kClientStopped));
        }
    }

    TransportSettings settings;
    CURLM* multi { nullptr };
    std::mutex lock;
    std::vector<std::shared_ptr<Transfer>> incoming;
    bool stopping { false };
    // Touched by the I/O thread only.
    std::map<CURL*, std::shared_ptr<Transfer>> active;
    std::thread thread;
};

CurlMulti::CurlMulti(TransportSettings settings)
    : m_impl(std::make_unique<Impl>(std::move(settings)))
{
}

CurlMulti::~CurlMulti() = default;

boost::asio::awaitable<Result<ExchangeAnswer>> CurlMulti::perform(Exchange exchange)
{
    auto transfer = std::make_shared<Transfer>();
    transfer->exchange = std::move(exchange);
    // The initiation captures only pointers: g++ 12 may destroy the temporaries of a co_await
    // expression twice, which a captured shared_ptr would not survive.
    auto* impl = m_impl.get();
    auto* owner = &transfer;
    co_await boost::asio::async_initiate<decltype(boost::asio::use_awaitable), void()>(
        [impl, owner](auto handler) {
            auto executor = boost::asio::get_associated_executor(handler);
            auto& context = boost::asio::query(executor, boost::asio::execution::context);
            auto alive = boost::asio::use_service<ContextWatch>(context).alive;
            auto held = std::make_shared<decltype(handler)>(std::move(handler));
            // Completes on the caller's executor, never on the I/O thread. When the runtime has
            // shut down meanwhile, the suspended task is left as it is: destroying it would
            // touch the dead runtime.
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
    co_return std::move(*transfer->result);
}

}
