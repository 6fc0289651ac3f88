/*
 * Runs a scripted HTTP server on its own thread, so that a test can drive a real client from the
 * test thread. One coroutine accepts connections and starts another for each, which loops: read a
 * request, record it, ask the handler, wait if told to, write the answer. All of them share one
 * io_context run by one thread, so handler calls never overlap, and a handler that blocks stalls
 * every connection. The recorded requests are shared with the test thread under a mutex. A
 * separate helper runs a coroutine on the application's runtime and blocks until it has a result.
 */
#pragma once

// A small HTTP/1.1 server on a loopback address for the transport tests: keeps connections
// open between requests, records what it received, and answers what the test's handler says,
// late or cut off mid-body when asked.

#include "shell/runtime.hpp"
#include "shell/shell.hpp"
#include "lib/uri.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvello::testing {

struct ReceivedRequest {
    std::string method;
    std::string target;
    Headers headers;
    std::string body;
    // Whether the request carried a Content-Length or chunked body at all.
    bool has_body_framing { false };
};

struct CannedAnswer {
    int status { 200 };
    Headers headers;
    std::string body;
    std::chrono::milliseconds delay { 0 };
    // Promise the whole body, send half of it and close the connection.
    bool cut_mid_body { false };
};

class LoopbackServer {
public:
    using Handler = std::function<CannedAnswer(const ReceivedRequest&)>;

    // Port 0 lets the system choose a free port, which port() then reports. The acceptor already
    // listens when its constructor returns, so a client may connect as soon as the server object
    // exists.
    explicit LoopbackServer(Handler handler, const std::string& address = "127.0.0.1", unsigned short port = 0)
        : m_handler(std::move(handler))
        , m_acceptor(m_io, { boost::asio::ip::make_address(address), port })
    {
        // The accept loop is queued before the thread starts, because run() returns at once when
        // the io_context has no work.
        boost::asio::co_spawn(m_io, accept(), boost::asio::detached);
        m_thread = std::thread([this] { m_io.run(); });
    }

    ~LoopbackServer()
    {
        // The accept loop always has an operation pending, so run() would not return by itself and
        // join() would wait forever without this stop().
        m_io.stop();
        m_thread.join();
    }

    unsigned short port() const { return m_acceptor.local_endpoint().port(); }
    std::string address() const { return m_acceptor.local_endpoint().address().to_string(); }
    std::string origin() const { return "http://" + address() + ":" + std::to_string(port()); }
    size_t connections() const { return m_connections; }

    // Returns a copy made under the lock, since the server thread may append while the test looks
    // at the result.
    std::vector<ReceivedRequest> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    using Socket = boost::asio::ip::tcp::socket;

    boost::asio::awaitable<void> accept()
    {
        for (;;) {
            auto socket = co_await m_acceptor.async_accept(boost::asio::use_awaitable);
            ++m_connections;
            boost::asio::co_spawn(m_io, serve(std::move(socket)), boost::asio::detached);
        }
    }

    boost::asio::awaitable<void> serve(Socket socket)
    {
        try {
            std::string buffer;
            for (;;) {
                auto request = co_await read_request(socket, buffer);
                {
                    // The lock ends before the handler runs and before the next co_await, so it is
                    // never held across a suspension. The request is recorded before any delay,
                    // which lets a test see it while the answer is still outstanding.
                    std::lock_guard lock(m_mutex);
                    m_requests.push_back(request);
                }
                auto answer = m_handler(request);
                if (answer.delay.count() > 0) {
                    // A timer suspends only this connection; a sleep would hold up the single
                    // thread and with it the other connections.
                    boost::asio::steady_timer timer(m_io, answer.delay);
                    co_await timer.async_wait(boost::asio::use_awaitable);
                }
                co_await write_answer(socket, answer);
                // Returning destroys the socket and so closes the connection, leaving the client
                // short of the length it was promised.
                if (answer.cut_mid_body)
                    co_return;
            }
        } catch (...) {
            // The client closed the connection; nothing to answer.
        }
    }

    static boost::asio::awaitable<ReceivedRequest> read_request(Socket& socket, std::string& buffer)
    {
        // The read may take in more than the head. What follows the blank line stays in the
        // buffer, which belongs to the connection and carries over to the body and the next
        // request.
        auto head_end = co_await boost::asio::async_read_until(socket, boost::asio::dynamic_buffer(buffer), "\r\n\r\n", boost::asio::use_awaitable);
        std::string head = buffer.substr(0, head_end);
        buffer.erase(0, head_end);
        ReceivedRequest request;
        size_t line_end = head.find("\r\n");
        std::string first = head.substr(0, line_end);
        auto space = first.find(' ');
        request.method = first.substr(0, space);
        // The target lies between the first and the last space: in "GET /slow HTTP/1.1" these are
        // at 3 and 9, so 9 - 3 - 1 = 5 characters from position 4 give "/slow".
        request.target = first.substr(space + 1, first.rfind(' ') - space - 1);
        size_t length = 0;
        for (size_t start = line_end + 2; start < head.size();) {
            size_t end = head.find("\r\n", start);
            std::string line = head.substr(start, end - start);
            start = end + 2;
            auto colon = line.find(':');
            if (line.empty() || colon == std::string::npos)
                continue;
            std::string name = ascii_lowercase(line.substr(0, colon));
            std::string value = line.substr(line.find_first_not_of(' ', colon + 1) == std::string::npos ? line.size() : line.find_first_not_of(' ', colon + 1));
            if (name == "content-length") {
                length = std::stoul(value);
                request.has_body_framing = true;
            }
            request.headers.push_back({ name, value });
        }
        // Part of the body may have arrived with the head: with a length of 10 and 4 bytes
        // buffered, only 6 more are read. Asking for all 10 would wait for bytes the client never
        // sends.
        if (buffer.size() < length)
            co_await boost::asio::async_read(socket, boost::asio::dynamic_buffer(buffer), boost::asio::transfer_exactly(length - buffer.size()), boost::asio::use_awaitable);
        request.body = buffer.substr(0, length);
        buffer.erase(0, length);
        co_return request;
    }

    static boost::asio::awaitable<void> write_answer(Socket& socket, const CannedAnswer& answer)
    {
        std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " Answer\r\n";
        for (const auto& field : answer.headers)
            out += field.name + ": " + field.value + "\r\n";
        out += "content-length: " + std::to_string(answer.body.size()) + "\r\n\r\n";
        // The length above is that of the whole body even when it is cut: a body of 5 bytes is
        // announced as 5 and sent as 2.
        out += answer.cut_mid_body ? answer.body.substr(0, answer.body.size() / 2) : answer.body;
        co_await boost::asio::async_write(socket, boost::asio::buffer(out), boost::asio::use_awaitable);
    }

    Handler m_handler;
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::acceptor m_acceptor;
    std::thread m_thread;
    std::atomic<size_t> m_connections { 0 };
    mutable std::mutex m_mutex;
    std::vector<ReceivedRequest> m_requests;
};

// Runs an awaitable on a runtime and waits for its result on the calling (test) thread.
template<typename T>
T run_on(shell::Runtime& runtime, boost::asio::awaitable<T> task)
{
    // The promise lives on this stack frame and the coroutine refers to it, which holds only
    // because get() below blocks until a value or an exception is set.
    std::promise<T> promise;
    auto future = promise.get_future();
    auto body = [](boost::asio::awaitable<T> task, std::promise<T>& promise) -> boost::asio::awaitable<void> {
        promise.set_value(co_await std::move(task));
    };
    // An exception thrown by the task ends up here and is rethrown by get() on the test thread.
    boost::asio::co_spawn(runtime.executor(), body(std::move(task), promise), [&promise](std::exception_ptr error) {
        if (error)
            promise.set_exception(error);
    });
    return future.get();
}

}
