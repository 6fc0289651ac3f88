/*
 * Answers requests for the embedded page and for files on disk, turning each request into a
 * complete response value. Page requests are looked up in the embedded table, with the index
 * document standing in for routes. Asset requests pass through the scope, which maps a decoded
 * path to a canonical file or refuses it, and then through the range parser, which picks the bytes
 * to send. The scope's folder list is the only shared state, guarded by its own mutex.
 */
#include "shell/protocols.hpp"

#include "shell/bridge.hpp"
#include "lib/uri.hpp"

#include <charconv>
#include <sys/stat.h>

namespace tarvello::shell {

namespace {

SchemeResponse text_response(int status, std::string text)
{
    SchemeResponse response;
    response.status = status;
    response.headers.push_back({ "Content-Type", "text/plain; charset=utf-8" });
    response.body = std::move(text);
    return response;
}

// Only the part after the last slash counts: "v1.2/settings" has no extension, "settings/logo.svg"
// has one.
bool last_segment_has_extension(std::string_view path)
{
    auto slash = path.rfind('/');
    auto segment = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return segment.find('.') != std::string_view::npos;
}

// The page and its assets have different schemes and so different origins, which is why the page's
// origin must be named for cross-origin reads.
const std::string_view kAssetHeaders[][2] = {
    { "Access-Control-Allow-Origin", kPageOrigin },
    { "Accept-Ranges", "bytes" },
    { "Cache-Control", "no-store" },
};

}

SchemeResponse serve_page_request(const SchemeRequest& request, std::span<const EmbeddedFile> files, std::string_view csp)
{
    if (request.method != "GET" && request.method != "HEAD")
        return text_response(405, "Method not allowed");
    auto raw_path = path_for_origin(request.uri, "app", "localhost");
    if (!raw_path)
        return text_response(404, "Not found");
    auto path = percent_decode(*raw_path);
    // Checked after decoding, because an encoded "%00" only becomes a NUL byte there.
    if (!path || path->find('\0') != std::string::npos)
        return text_response(400, "Bad request");

    // A view into `path`, which has to stay alive and unchanged while this is used.
    std::string_view relative = *path;
    while (!relative.empty() && relative.front() == '/')
        relative.remove_prefix(1);
    const EmbeddedFile* file = relative.empty() ? nullptr : find_embedded_file(files, relative);
    // A missing "assets/app.js" stays a 404 instead of receiving HTML, while a route such as
    // "settings" gets the document.
    if (!file && !last_segment_has_extension(relative))
        file = find_embedded_file(files, "index.html");
    if (!file)
        return text_response(404, "Not found");

    SchemeResponse response;
    response.headers.push_back({ "Content-Type", std::string(file->mime) });
    response.headers.push_back({ "Content-Security-Policy", std::string(csp) });
    response.headers.push_back({ "X-Content-Type-Options", "nosniff" });
    // Hashed asset names never change; the document itself must always be fresh.
    bool immutable = relative.starts_with("assets/");
    response.headers.push_back({ "Cache-Control", immutable ? "max-age=31536000, immutable" : "no-cache" });
    // HEAD gets the same status and headers as GET, with the body left empty.
    if (request.method == "GET")
        response.body = std::string(file->bytes);
    return response;
}

bool AssetScope::allow_directory(const std::filesystem::path& directory)
{
    std::error_code error;
    auto canonical = std::filesystem::canonical(directory, error);
    if (error || !std::filesystem::is_directory(canonical, error))
        return false;
    // Taken only after the file system calls, so a slow disk does not make other threads wait for
    // the lock. Allowing a known folder again answers true without storing it twice.
    std::lock_guard lock(m_mutex);
    for (const auto& known : m_directories) {
        if (known == canonical)
            return true;
    }
    m_directories.push_back(std::move(canonical));
    return true;
}

std::optional<std::filesystem::path> AssetScope::resolve(std::string_view decoded_path) const
{
    // A NUL would cut the path short in the C calls below, so that the name checked and the file
    // opened could differ. A relative path would depend on the working directory.
    if (decoded_path.empty() || decoded_path.find('\0') != std::string_view::npos || decoded_path.front() != '/')
        return std::nullopt;
    std::filesystem::path requested { std::string(decoded_path) };
    // Refuse dot segments outright rather than trusting normalisation to keep them inside.
    for (const auto& part : requested) {
        if (part == "." || part == "..")
            return std::nullopt;
    }
    // The name is empty when the path ends in a slash, which names a folder and not a file.
    auto name = requested.filename();
    if (name.empty() || name.string().find('\\') != std::string::npos)
        return std::nullopt;

    std::error_code error;
    // Follows every link and fails when the file does not exist, so a missing file is refused
    // here.
    auto canonical = std::filesystem::canonical(requested, error);
    if (error)
        return std::nullopt;
    // Resolved apart from the file: when the last name is a link, its own folder and its target's
    // folder can differ, and the comparison below needs both.
    auto parent = std::filesystem::canonical(requested.parent_path(), error);
    if (error)
        return std::nullopt;
    struct stat info {};
    // Folders, pipes, sockets and devices are refused.
    if (::stat(canonical.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;

    std::lock_guard lock(m_mutex);
    for (const auto& directory : m_directories) {
        // Both the name as asked and the file it leads to must lie directly in the folder:
        // a link inside the folder that points out is refused, and so is a sub-folder.
        if (parent == directory && canonical.parent_path() == directory)
            return canonical;
    }
    return std::nullopt;
}

// A header that cannot be used is ignored and the whole file served, while a well-formed range
// outside the file is unsatisfiable. For a size of 1000, "bytes=900-2000" gives offset 900 and
// length 100, "bytes=-200" gives offset 800 and length 200, and "bytes=1000-" is unsatisfiable.
ParsedRange parse_range_header(std::optional<std::string> header, uint64_t size)
{
    if (!header)
        return {};
    std::string_view text = *header;
    constexpr std::string_view kPrefix = "bytes=";
    if (!text.starts_with(kPrefix) || text.find(',') != std::string_view::npos)
        return {};
    text.remove_prefix(kPrefix.size());
    auto dash = text.find('-');
    if (dash == std::string_view::npos)
        return {};
    auto parse = [](std::string_view digits, uint64_t& out) {
        if (digits.empty())
            return false;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
        // The text must be digits to its end, so "5x" fails, and so does a number too large for 64
        // bits.
        return error == std::errc() && end == digits.data() + digits.size();
    };
    auto first_text = text.substr(0, dash);
    auto last_text = text.substr(dash + 1);
    uint64_t first = 0;
    uint64_t last = 0;
    if (first_text.empty()) {
        // A suffix: the final N bytes.
        if (!parse(last_text, last))
            return {};
        if (last == 0 || size == 0)
            return { RangeOutcome::Unsatisfiable, {} };
        // Capped so that the subtraction below cannot wrap when more bytes are asked for than
        // exist.
        uint64_t length = std::min(last, size);
        return { RangeOutcome::Partial, { size - length, length } };
    }
    if (!parse(first_text, first))
        return {};
    // This also turns away every start in an empty file, so `size - 1` below cannot wrap.
    if (first >= size)
        return { RangeOutcome::Unsatisfiable, {} };
    if (last_text.empty())
        return { RangeOutcome::Partial, { first, size - first } };
    if (!parse(last_text, last) || last < first)
        return {};
    last = std::min(last, size - 1);
    return { RangeOutcome::Partial, { first, last - first + 1 } };
}

SchemeResponse serve_asset_request(const SchemeRequest& request, const AssetScope& scope)
{
    if (request.method != "GET" && request.method != "HEAD")
        return text_response(405, "Method not allowed");
    auto raw_path = path_for_origin(request.uri, "asset", "localhost");
    if (!raw_path || raw_path->size() < 2)
        return text_response(404, "Not found");
    // The page encodes the whole file path as one component: decode exactly once.
    auto decoded = percent_decode(raw_path->substr(1));
    if (!decoded)
        return text_response(400, "Bad request");
    auto file = scope.resolve(*decoded);
    // The scope gives the same answer for a missing file as for one outside the folders, so the
    // page cannot tell them apart.
    if (!file)
        return text_response(403, "Forbidden");

    std::error_code error;
    uint64_t size = std::filesystem::file_size(*file, error);
    // The file may have gone since the scope resolved it.
    if (error)
        return text_response(404, "Not found");

    auto range = parse_range_header(find_header(request.headers, "range"), size);
    SchemeResponse response;
    for (const auto& [name, value] : kAssetHeaders)
        response.headers.push_back({ std::string(name), std::string(value) });
    response.headers.push_back({ "Content-Type", "application/octet-stream" });
    if (range.outcome == RangeOutcome::Unsatisfiable) {
        response.status = 416;
        response.headers.push_back({ "Content-Range", "bytes */" + std::to_string(size) });
        return response;
    }
    ByteRange served { 0, size };
    if (range.outcome == RangeOutcome::Partial) {
        served = range.range;
        response.status = 206;
        // The last position is inclusive: offset 900 and length 100 of 1000 bytes read "bytes
        // 900-999/1000". A partial range has at least one byte, so the subtraction holds.
        response.headers.push_back({ "Content-Range",
            "bytes " + std::to_string(served.offset) + "-" + std::to_string(served.offset + served.length - 1) + "/"
                + std::to_string(size) });
    }
    response.headers.push_back({ "Content-Length", std::to_string(served.length) });
    if (request.method == "GET")
        response.file = FileBody { *file, served.offset, served.length };
    return response;
}

}
