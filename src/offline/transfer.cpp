#include "offline/transfer.hpp"

#include "config/build_settings.hpp"
#include "lib/uri.hpp"
#include "net/curl_multi.hpp"

#include <curl/curl.h>

namespace tarvello::offline {

namespace {

using namespace std::chrono_literals;

// A different client of the transport from the service's: no preferred server address, no
// client header, every encoding curl decodes, and redirects followed by curl itself.
net::TransportSettings download_settings()
{
    net::TransportSettings settings;
    settings.user_agent = std::string(config::build::kClientName);
    settings.connect_timeout = 10s;
    settings.idle_timeout = 0s;
    settings.keepalive_idle = 0s;
    settings.accept_encoding = "";
    settings.follow_redirects = 10;
    // Large pieces mean fewer writes to the disk for the same body.
    settings.receive_buffer = 256 * 1024;
    settings.wait_for_multiplexing = false;
    return settings;
}

// Hands the transport's answer to a transfer's sink in the order that sink expects: the response
// is told with the first piece of the body, or once the answer ended without one.
class Delivery final : public net::AnswerSink {
public:
    explicit Delivery(std::shared_ptr<TransferSink> sink)
        : m_sink(std::move(sink))
    {
    }

    bool on_head(const net::AnswerHead& head) override
    {
        m_head = head;
        return true;
    }

    bool on_body(std::string_view piece) override { return respond() && m_sink->on_body(piece); }
    bool on_complete() override { return respond(); }
    bool should_stop() override { return m_sink->should_stop(); }

private:
    // Tells the sink the response, once; false when the sink refuses it.
    bool respond()
    {
        if (!m_responded) {
            m_responded = true;
            m_accepted = m_sink->on_response(m_head.status, m_head.announced_length, is_decoded(m_head.headers));
        }
        return m_accepted;
    }

    // Whether curl decodes the body, which it does for any content encoding but "identity".
    static bool is_decoded(const Headers& headers)
    {
        std::string encoding;
        for (const auto& field : headers) {
            if (field.name == "content-encoding")
                encoding = ascii_lowercase(field.value);
        }
        return !encoding.empty() && encoding != "identity";
    }

    std::shared_ptr<TransferSink> m_sink;
    net::AnswerHead m_head;
    bool m_responded { false };
    bool m_accepted { false };
};

TransferEnd transfer_end(net::Ending ending)
{
    switch (ending) {
    case net::Ending::Complete:
        return TransferEnd::Complete;
    case net::Ending::Stopped:
        return TransferEnd::Stopped;
    case net::Ending::Stalled:
        return TransferEnd::Stalled;
    case net::Ending::Short:
        return TransferEnd::Short;
    case net::Ending::TimedOut:
    case net::Ending::Failed:
        break;
    }
    return TransferEnd::Failed;
}

struct CurlUrlCleanup {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

struct CurlFree {
    void operator()(char* text) const { curl_free(text); }
};

}

std::optional<WebUrl> parse_url(std::string_view text)
{
    std::unique_ptr<CURLU, CurlUrlCleanup> handle(curl_url());
    if (!handle || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string owned(text);
    if (curl_url_set(handle.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    auto part = [&](CURLUPart which) -> std::optional<std::string> {
        char* value = nullptr;
        if (curl_url_get(handle.get(), which, &value, 0) != CURLUE_OK)
            return std::nullopt;
        std::unique_ptr<char, CurlFree> owned(value);
        return std::string(value);
    };
    auto scheme = part(CURLUPART_SCHEME);
    auto url = part(CURLUPART_URL);
    if (!scheme || !url)
        return std::nullopt;
    return WebUrl { ascii_lowercase(*scheme), std::move(*url) };
}

boost::asio::awaitable<TransferEnd> fetch(std::string url, TransferLimits limits, std::shared_ptr<TransferSink> sink)
{
    net::Exchange exchange;
    exchange.url = std::move(url);
    exchange.settings = download_settings();
    exchange.connect_timeout = exchange.settings.connect_timeout;
    exchange.timeout = limits.overall;
    exchange.answer_wait = limits.answer_wait;
    exchange.stall = limits.stall;
    // The sink writes to the disk, which must not hold up the service's exchanges.
    exchange.sink_thread = net::SinkThread::Writer;
    auto delivery = std::make_shared<Delivery>(std::move(sink));
    auto end = co_await net::shared_curl_multi().stream(std::move(exchange), delivery);
    co_return transfer_end(end.ending);
}

}
