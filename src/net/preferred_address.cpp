/*
 * Keeps one preferred server address in memory and in a small file, and moves it to the front of
 * host look-ups. `load` names the file and reads it; `remember` changes the value and wakes a
 * background writer, so callers do not wait for the disk. One lock guards the address, the other
 * the file path, the change counters and the stop flag, and the two are not held together. A
 * change made before `load` has set the file stays in memory only.
 */
#include "net/preferred_address.hpp"

#include "net/errors.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tarvello::net {

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<std::string> read_small_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return content.str();
}

// Replaces the file whole: a reader, or a crash mid-write, sees the old content or the new one.
void write_file_atomically(const std::filesystem::path& path, std::string_view content)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        return;
    auto temporary = path;
    temporary += ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // A short write counts as a failure, and then the old file stays in place.
    bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    // The data is flushed before the rename, so the final name does not point at content that has
    // yet to reach the disk. The calls stand left of `&&` so that the descriptor is closed even
    // after a failed write.
    written = ::fsync(fd) == 0 && written;
    written = ::close(fd) == 0 && written;
    if (written)
        std::filesystem::rename(temporary, path, error);
    if (!written || error)
        std::filesystem::remove(temporary, error);
}

}

// Surrounding blanks are dropped, so file content that ends in a newline still parses. Empty or
// malformed text gives no value rather than an exception.
std::optional<IpAddress> parse_ip_address(std::string_view text)
{
    auto trimmed = std::string(trim(text));
    // A zone ("fe80::1%eth0") is not part of a remembered address.
    if (trimmed.empty() || trimmed.find('%') != std::string::npos)
        return std::nullopt;
    boost::system::error_code error;
    auto address = boost::asio::ip::make_address(trimmed, error);
    if (error)
        return std::nullopt;
    return address;
}

std::string format_ip_address(const IpAddress& address)
{
    return address.to_string();
}

// Only moves an address that the look-up returned and never adds one: A, B, C with B preferred
// becomes B, A, C, and with D preferred it stays as it was.
std::vector<IpAddress> order_preferring(std::vector<IpAddress> addresses, const std::optional<IpAddress>& preferred)
{
    if (!preferred || addresses.size() < 2)
        return addresses;
    std::stable_partition(addresses.begin(), addresses.end(), [&](const IpAddress& address) { return address == *preferred; });
    return addresses;
}

PreferredAddress::~PreferredAddress()
{
    {
        // The flag is set under the lock so that the writer cannot miss it between testing its
        // condition and going to sleep. Joining also waits for a change that is still to be
        // written.
        std::lock_guard lock(m_writer_lock);
        m_stopping = true;
    }
    m_writer_wake.notify_all();
    if (m_writer.joinable())
        m_writer.join();
}

void PreferredAddress::load(const std::filesystem::path& data_dir)
{
    if (data_dir.empty())
        return;
    auto file = data_dir / kFileName;
    {
        std::lock_guard lock(m_writer_lock);
        // The first non-empty directory wins; later calls change nothing. The path is kept even if
        // the file cannot be read, so later changes are still saved.
        if (m_file)
            return;
        m_file = file;
    }
    auto content = read_small_file(file);
    if (!content)
        return;
    if (auto address = parse_ip_address(*content)) {
        std::unique_lock lock(m_address_lock);
        m_address = *address;
    }
}

std::optional<IpAddress> PreferredAddress::current() const
{
    std::shared_lock lock(m_address_lock);
    return m_address;
}

void PreferredAddress::remember(const IpAddress& address)
{
    {
        // The usual case, an unchanged address, needs only the shared lock and causes no write.
        std::shared_lock lock(m_address_lock);
        if (m_address == address)
            return;
    }
    {
        std::unique_lock lock(m_address_lock);
        // Tested again because another thread may have stored the same address between the two
        // locks.
        if (m_address == address)
            return;
        m_address = address;
    }
    schedule_write();
}

// Counts the change and starts the writer thread on first need. A new thread blocks on
// `m_writer_lock` until this method returns.
void PreferredAddress::schedule_write()
{
    std::lock_guard lock(m_writer_lock);
    if (!m_file || m_stopping)
        return;
    ++m_changes;
    if (!m_writer.joinable())
        m_writer = std::thread([this] { run_writer(); });
    m_writer_wake.notify_one();
}

// Returns once the writer has dealt with every counted change, or at once if no writer was
// started. A failed write counts as dealt with, because `run_writer` advances `m_written` either
// way.
void PreferredAddress::flush()
{
    std::unique_lock lock(m_writer_lock);
    m_writer_idle.wait(lock, [&] { return m_written == m_changes || !m_writer.joinable(); });
}

void PreferredAddress::run_writer()
{
    std::unique_lock lock(m_writer_lock);
    for (;;) {
        m_writer_wake.wait(lock, [&] { return m_stopping || m_written != m_changes; });
        // Tested after the wake-up instead of `m_stopping`, so a change still pending at shutdown
        // is written before the thread ends.
        if (m_written == m_changes)
            return;
        // Whatever changed since, the value read now is the newest; later changes bump
        // m_changes again and bring the writer round once more.
        auto target = m_changes;
        auto file = *m_file;
        // The disk work runs unlocked, so `remember` is not held up by it. If `target` is 3 and
        // two changes arrive meanwhile, `m_changes` is 5, the next wait passes at once and one
        // more write covers both.
        lock.unlock();
        auto address = current();
        if (address)
            write_file_atomically(file, format_ip_address(*address));
        lock.lock();
        m_written = target;
        m_writer_idle.notify_all();
    }
}

PreferredAddress& preferred_address()
{
    static PreferredAddress instance;
    return instance;
}

void load_preferred_address(const std::filesystem::path& data_dir)
{
    preferred_address().load(data_dir);
}

void remember_preferred_address(std::string_view ip_text)
{
    if (auto address = parse_ip_address(ip_text))
        preferred_address().remember(*address);
}

// The lambda captures nothing and takes `host` by value, so the coroutine owns what it needs while
// suspended. Only the addresses are used, hence the dummy port "0".
HostLookup system_host_lookup()
{
    return [](std::string host) -> boost::asio::awaitable<Result<std::vector<IpAddress>>> {
        boost::asio::ip::tcp::resolver resolver(co_await boost::asio::this_coro::executor);
        // No AI_ADDRCONFIG: on a machine with only loopback it would hide every address.
        auto [error, results] = co_await resolver.async_resolve(host, "0", boost::asio::ip::resolver_base::numeric_service,
            boost::asio::as_tuple(boost::asio::use_awaitable));
        if (error)
            co_return make_error(std::string(errors::kNetwork), "could not resolve the host name: " + error.message());
        std::vector<IpAddress> addresses;
        for (const auto& entry : results)
            addresses.push_back(entry.endpoint().address());
        co_return addresses;
    };
}

PreferredAddressResolver::PreferredAddressResolver(HostLookup lookup, PreferredAddress& preferred)
    : m_lookup(std::move(lookup))
    , m_preferred(&preferred)
{
}

boost::asio::awaitable<Result<std::vector<IpAddress>>> PreferredAddressResolver::resolve(std::string host) const
{
    auto addresses = co_await m_lookup(std::move(host));
    if (!addresses)
        co_return addresses.error();
    // The preference is read after the look-up, so an address remembered while it ran already
    // counts.
    co_return order_preferring(std::move(*addresses), m_preferred->current());
}

}
