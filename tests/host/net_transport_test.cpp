#include "net/curl_multi.hpp"

#include "net_loopback_server.hpp"
#include "patience.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace tarvello::net {
namespace {

using namespace std::chrono_literals;
using testing::CannedAnswer;
using testing::LoopbackServer;
using testing::ReceivedRequest;
using testing::run_on;

class CountingSink final : public AnswerSink {
public:
    bool on_head(const AnswerHead&) override { return true; }
    bool on_body(std::string_view piece) override
    {
        received += piece.size();
        return true;
    }

    std::atomic<size_t> received { 0 };
};

// Coroutine lambdas keep their captures in the lambda object, which is gone by the time they
// resume; everything the task needs is handed over as arguments instead.
boost::asio::awaitable<void> stream_then(CurlMulti* transport, Exchange exchange, std::shared_ptr<AnswerSink> sink, std::promise<ExchangeEnd>* done)
{
    auto end = co_await transport->stream(std::move(exchange), std::move(sink));
    done->set_value(std::move(end));
}

bool wait_for_requests(const LoopbackServer& server, size_t count)
{
    for (auto deadline = std::chrono::steady_clock::now() + kPatience; std::chrono::steady_clock::now() < deadline;) {
        if (server.requests().size() >= count)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(CurlTransport, EndingTheTransportSettlesEveryExchangeStillRunning)
{
    shell::Runtime runtime { 2, 1 };
    LoopbackServer server([](const ReceivedRequest&) { return CannedAnswer { 200, {}, "late", 30s }; });
    struct Case {
        const char* name;
        SinkThread sink_thread;
    };
    const Case cases[] = {
        { "sink_on_the_io_thread", SinkThread::Io },
        // Its outcome goes through the writer, which must still run it as the transport ends.
        { "sink_on_the_writer_thread", SinkThread::Writer },
    };
    size_t sent = 0;
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        auto transport = std::make_unique<CurlMulti>();
        Exchange exchange;
        exchange.url = server.origin() + "/slow";
        exchange.timeout = 0ms;
        exchange.sink_thread = item.sink_thread;
        std::promise<ExchangeEnd> done;
        auto ended = done.get_future();
        runtime.spawn(stream_then(transport.get(), exchange, std::make_shared<CountingSink>(), &done));
        ASSERT_TRUE(wait_for_requests(server, ++sent));

        transport.reset();
        ASSERT_EQ(ended.wait_for(kPatience), std::future_status::ready) << "the exchange never settled";
        auto end = ended.get();
        EXPECT_EQ(end.ending, Ending::Failed);
        EXPECT_EQ(end.reason, "the HTTP client stopped");
    }
}

TEST(CurlTransport, HandedInAddressesServeOnlyTheExchangesThatHandThemIn)
{
    shell::Runtime runtime { 2, 1 };
    // Each answer closes its connection, so the second exchange has to connect anew.
    auto answering = [](std::string body) {
        return [body](const ReceivedRequest&) { return CannedAnswer { 200, { { "connection", "close" } }, body }; };
    };
    LoopbackServer by_name(answering("by name"), "127.0.0.1");
    LoopbackServer handed_in(answering("handed in"), "127.0.0.2", by_name.port());
    CurlMulti transport;
    auto port = std::to_string(by_name.port());

    // The shared client hands in the addresses it looked up; a download to the same name looks
    // it up itself ("localhost" is 127.0.0.1 to curl).
    Exchange with_addresses;
    with_addresses.url = "http://localhost:" + port + "/";
    with_addresses.resolve_entry = "localhost:" + port + ":127.0.0.2";
    auto first = run_on(runtime, transport.perform(with_addresses));
    ASSERT_TRUE(first.has_value()) << first.error().message;
    EXPECT_EQ(first->body, "handed in");

    Exchange by_itself;
    by_itself.url = with_addresses.url;
    auto second = run_on(runtime, transport.perform(by_itself));
    ASSERT_TRUE(second.has_value()) << second.error().message;
    EXPECT_EQ(second->body, "by name");
}

}
}
