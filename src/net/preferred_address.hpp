#pragma once

// The server address that answered last, preferred by the next name look-ups and kept across
// runs in the file "preferred-address" of the per-user data folder.

#include "lib/result.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/address.hpp>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tarvello::net {

using IpAddress = boost::asio::ip::address;

// One IPv4 or IPv6 address without port, brackets or zone; white space around it is ignored.
std::optional<IpAddress> parse_ip_address(std::string_view text);

// Dotted decimal, or the RFC 5952 text of an IPv6 address.
std::string format_ip_address(const IpAddress& address);

// Every address equal to `preferred` first, then the others, both groups in their given order.
// Equal means same family and same bytes, so an IPv4 address never matches its mapped IPv6 form.
std::vector<IpAddress> order_preferring(std::vector<IpAddress> addresses, const std::optional<IpAddress>& preferred);

// Thread rules: every method may be called from any thread. The file is written by one writer
// thread of this object, which always writes the newest address, through a temporary file that
// is renamed over the old one, so the file never holds a stale address last nor a mix of two.
class PreferredAddress {
public:
    PreferredAddress() = default;
    // Finishes the pending write, if any.
    ~PreferredAddress();

    PreferredAddress(const PreferredAddress&) = delete;
    PreferredAddress& operator=(const PreferredAddress&) = delete;

    // Reads "<data_dir>/preferred-address" and keeps that path for later writes. Only the first
    // call with a folder counts; an empty folder means there is no place to keep the address.
    void load(const std::filesystem::path& data_dir);

    std::optional<IpAddress> current() const;

    // Takes the address of a server that answered. A change is rewritten to the file when the
    // folder is known; the same address again changes nothing.
    void remember(const IpAddress& address);

    // Waits until the file holds the newest remembered address.
    void flush();

    static constexpr std::string_view kFileName = "preferred-address";

private:
    void schedule_write();
    void run_writer();

    mutable std::shared_mutex m_address_lock;
    std::optional<IpAddress> m_address;

    std::mutex m_writer_lock;
    std::condition_variable m_writer_wake;
    std::condition_variable m_writer_idle;
    std::optional<std::filesystem::path> m_file;
    uint64_t m_changes { 0 };
    uint64_t m_written { 0 };
    bool m_stopping { false };
    std::thread m_writer;
};

// The process-wide remembered address.
PreferredAddress& preferred_address();

// Called once by the start-up hook with AppHandle::app_local_data_dir().
void load_preferred_address(const std::filesystem::path& data_dir);

// Remembers the IP text the HTTP client reports for an answer; empty or unparsable text is ignored.
void remember_preferred_address(std::string_view ip_text);

// The system's look-up of a host name, or a stand-in in tests.
using HostLookup = std::function<boost::asio::awaitable<Result<std::vector<IpAddress>>>(std::string host)>;

// Runs getaddrinfo off the task threads (Asio's resolver thread).
HostLookup system_host_lookup();

// The HTTP client's name resolution: the system's answer with the remembered address first. It
// never adds an address the look-up did not give.
class PreferredAddressResolver {
public:
    PreferredAddressResolver(HostLookup lookup, PreferredAddress& preferred);

    boost::asio::awaitable<Result<std::vector<IpAddress>>> resolve(std::string host) const;

private:
    HostLookup m_lookup;
    PreferredAddress* m_preferred;
};

}
