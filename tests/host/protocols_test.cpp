/*
 * Checks the two URL scheme handlers by calling them directly with requests, with no web view
 * involved. The asset handler is run against a real temporary folder, because its answers depend
 * on links, sub-folders and missing files; it returns a file with an offset and a length rather
 * than the bytes. The page handler is run against a small table of embedded files and returns the
 * body itself. Most tests are tables of cases, each row naming the request and the answer it must
 * get.
 */
#include "shell/protocols.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace tarvello::shell {
namespace {

namespace fs = std::filesystem;

// Percent-encodes everything but letters, digits and "-_.~". A slash is encoded too, so a whole
// file path travels as one URL segment: "/" is 0x2F, its high half 2 and low half 15 pick "2" and
// "F", and "%2F" comes out.
std::string encode_component(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned: a negative char would be out of range for isalnum and would
    // index kHex below zero.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

// An offline folder with one song, a sub-folder, a file outside and links in and out.
class AssetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep test processes that run side by side out of each other's
        // folders; the removal below clears what an earlier run with the same id may have left.
        root = fs::temp_directory_path() / ("tarvello-asset-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        offline = root / "offline";
        fs::create_directories(offline / "sub");
        write(offline / "song.audio", "0123456789");
        write(offline / "sub" / "nested.audio", "nested");
        // The file really exists, so a handler that let a path escape the offline folder would
        // answer 200 and the test would notice.
        write(root / "secret.txt", "secret");
        fs::create_symlink(root / "secret.txt", offline / "link-out.audio");
        fs::create_symlink(offline / "song.audio", offline / "link-in.audio");
        // Comes after the folder is created, since a folder that does not exist cannot be allowed.
        // If this fails, the test body does not run.
        ASSERT_TRUE(scope.allow_directory(offline));
    }
    void TearDown() override { fs::remove_all(root); }

    static void write(const fs::path& path, std::string_view text) { std::ofstream(path) << text; }

    // Takes the path as it stands in the URL, so callers encode it themselves and can also pass
    // badly encoded ones.
    SchemeResponse get(std::string raw_path, Headers headers = {}) const
    {
        return serve_asset_request({ "GET", "asset://localhost/" + raw_path, std::move(headers), {} }, scope);
    }
    std::string url_for(const fs::path& path) const { return encode_component(path.string()); }

    fs::path root;
    fs::path offline;
    AssetScope scope;
};

TEST_F(AssetFixture, serves_only_regular_files_directly_inside_the_offline_folder)
{
    struct Case {
        const char* name;
        std::string raw_path;
        int status;
    };
    auto folder = url_for(offline);
    // A file that is missing and one that is forbidden both give 403; 400 is kept for an escape
    // that cannot be decoded, such as "%2". Joining ".." with the path operator does not fold it
    // away, so the dots do reach the handler. "%252e" is decoded once, to the plain name "%2e",
    // and not a second time to a dot. A link is judged by where it leads: the one to song.audio is
    // served, the one to secret.txt is not.
    std::vector<Case> cases {
        { "valid_name", url_for(offline / "song.audio"), 200 },
        { "dot_dot_segment", url_for(offline / ".." / "secret.txt"), 403 },
        { "encoded_dot_dot", folder + "%2F%2e%2e%2Fsecret.txt", 403 },
        { "double_encoded_dot_dot_stays_a_name", folder + "%2F%252e%252e%2Fsecret.txt", 403 },
        { "symlink_leading_out", url_for(offline / "link-out.audio"), 403 },
        { "symlink_staying_inside", url_for(offline / "link-in.audio"), 200 },
        { "sub_folder", url_for(offline / "sub" / "nested.audio"), 403 },
        { "the_folder_itself", folder, 403 },
        { "nul_byte", folder + "%2Fsong.audio%00.png", 403 },
        { "file_outside", url_for(root / "secret.txt"), 403 },
        { "relative_path", "song.audio", 403 },
        { "missing_file", url_for(offline / "absent.audio"), 403 },
        { "backslash_in_name", url_for(offline / "..\\secret.txt"), 403 },
        { "malformed_escape", folder + "%2", 400 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto response = get(c.raw_path);
        EXPECT_EQ(response.status, c.status);
        // A refusal must not carry a file along with its error status.
        EXPECT_EQ(response.file.has_value(), c.status == 200);
    }
}

TEST_F(AssetFixture, answers_range_requests_with_206)
{
    struct Case {
        const char* name;
        std::optional<std::string> range;
        int status;
        uint64_t offset;
        uint64_t length;
        const char* content_range;
    };
    // The file has 10 bytes, numbered 0 to 9, and both ends of a range count: "bytes=2-5" is 5 - 2
    // + 1 = 4 bytes. "bytes=-3" means the last three, so it starts at 10 - 3 = 7. An end of 100 is
    // cut to 9, but a start of 10 has nothing to serve and gives 416. A range header the handler
    // does not serve in parts is ignored and the whole file is sent with 200.
    std::vector<Case> cases {
        { "no_range", std::nullopt, 200, 0, 10, nullptr },
        { "closed_range", "bytes=2-5", 206, 2, 4, "bytes 2-5/10" },
        { "open_range", "bytes=4-", 206, 4, 6, "bytes 4-9/10" },
        { "suffix_range", "bytes=-3", 206, 7, 3, "bytes 7-9/10" },
        { "end_past_size_is_clamped", "bytes=8-100", 206, 8, 2, "bytes 8-9/10" },
        { "start_past_size", "bytes=10-", 416, 0, 0, "bytes */10" },
        { "several_ranges_serve_whole", "bytes=0-1,4-5", 200, 0, 10, nullptr },
        { "garbage_serves_whole", "items=1-2", 200, 0, 10, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Headers headers;
        if (c.range)
            headers.push_back({ "Range", *c.range });
        auto response = get(url_for(offline / "song.audio"), headers);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(find_header(response.headers, "content-range"), c.content_range ? std::optional<std::string>(c.content_range) : std::nullopt);
        // A 416 has no file to look into, so the checks below, which dereference it, are skipped.
        if (c.status == 416) {
            EXPECT_FALSE(response.file);
            continue;
        }
        ASSERT_TRUE(response.file);
        EXPECT_EQ(response.file->offset, c.offset);
        EXPECT_EQ(response.file->length, c.length);
        // The length is that of the part sent, 4 for "bytes=2-5", not the 10 of the file.
        EXPECT_EQ(find_header(response.headers, "content-length"), std::to_string(c.length));
        EXPECT_EQ(find_header(response.headers, "access-control-allow-origin"), "app://localhost");
    }
}

// The file exists and is readable, so the 403 can only come from the scope, which starts out
// allowing nothing. Allowing a folder that is not there reports failure.
TEST_F(AssetFixture, a_folder_not_allowed_serves_nothing)
{
    AssetScope empty;
    auto response = serve_asset_request({ "GET", "asset://localhost/" + url_for(offline / "song.audio"), {}, {} }, empty);
    EXPECT_EQ(response.status, 403);
    EXPECT_FALSE(empty.allow_directory(root / "does-not-exist"));
}

// The paths carry no leading slash, although the path in a URL does.
const EmbeddedFile kFiles[] = {
    { "assets/app-1234.js", "text/javascript; charset=utf-8", "console.log(1)" },
    { "favicon.png", "image/png", "PNG" },
    { "index.html", "text/html; charset=utf-8", "<!doctype html>" },
};

TEST(PageProtocol, serves_embedded_files_and_routes_history_paths_to_the_document)
{
    struct Case {
        const char* name;
        const char* method;
        const char* uri;
        int status;
        const char* body;
    };
    // A path that matches no file gets index.html, so that the page can route it itself, except
    // below assets/, where a missing file is a 404. Query and fragment play no part in the match.
    std::vector<Case> cases {
        { "root", "GET", "app://localhost/", 200, "<!doctype html>" },
        { "origin_without_slash", "GET", "app://localhost", 200, "<!doctype html>" },
        { "asset", "GET", "app://localhost/assets/app-1234.js", 200, "console.log(1)" },
        { "history_route", "GET", "app://localhost/album/abc?x=1#top", 200, "<!doctype html>" },
        { "missing_asset_is_404", "GET", "app://localhost/assets/gone.js", 404, nullptr },
        { "encoded_path", "GET", "app://localhost/favicon%2Epng", 200, "PNG" },
        { "head_has_no_body", "HEAD", "app://localhost/index.html", 200, "" },
        { "post_refused", "POST", "app://localhost/index.html", 405, nullptr },
        { "other_host", "GET", "app://evil/index.html", 404, nullptr },
        { "nul_byte", "GET", "app://localhost/index.html%00", 400, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto response = serve_page_request({ c.method, c.uri, {}, {} }, kFiles, "default-src 'self'");
        EXPECT_EQ(response.status, c.status);
        // A null body means the text is not checked; the empty string of the HEAD case is checked,
        // and must be empty.
        if (c.body) {
            EXPECT_EQ(response.body, c.body);
        }
        if (c.status == 200) {
            EXPECT_EQ(find_header(response.headers, "content-security-policy"), "default-src 'self'");
        }
    }
}

// "/library" names no embedded file, so it is answered with the document and must carry the
// document's type, not one guessed from the path. With "no-cache" a stored copy has to be checked
// again before it is used.
TEST(PageProtocol, sends_the_mime_type_of_each_file)
{
    auto script = serve_page_request({ "GET", "app://localhost/assets/app-1234.js", {}, {} }, kFiles, "");
    EXPECT_EQ(find_header(script.headers, "content-type"), "text/javascript; charset=utf-8");
    auto route = serve_page_request({ "GET", "app://localhost/library", {}, {} }, kFiles, "");
    EXPECT_EQ(find_header(route.headers, "content-type"), "text/html; charset=utf-8");
    EXPECT_EQ(find_header(route.headers, "cache-control"), "no-cache");
}

}
}
