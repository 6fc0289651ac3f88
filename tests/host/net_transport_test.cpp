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

}
}
