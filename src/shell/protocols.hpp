#pragma once

// The page origin (app://localhost) and the asset protocol (asset://localhost): pure request ->
// response functions, so that their checks are tested without a web view.

#include "shell/embedded.hpp"
#include "shell/shell.hpp"

#include <filesystem>
#include <mutex>
#include <span>
#include <vector>

namespace tarvello::shell {

// Serves the embedded page. A path with no file and no extension is a route of the page's
// history and gets "index.html"; every answer carries the content security policy.
SchemeResponse serve_page_request(const SchemeRequest& request, std::span<const EmbeddedFile> files, std::string_view csp);

// The folders whose files the asset protocol may serve, directly inside them only.
class AssetScope {
public:
    // Allows the regular files directly inside `directory`. The folder is compared by its
    // canonical path, so it must exist; answers false when it does not.
    bool allow_directory(const std::filesystem::path& directory);

    // The canonical path of the file an asset URL's decoded path names, when it is a regular
    // file directly inside an allowed folder.
    std::optional<std::filesystem::path> resolve(std::string_view decoded_path) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::filesystem::path> m_directories;
};

// Serves asset://localhost/<the file's absolute path, percent-encoded as one component>, with
// single Range requests answered 206.
SchemeResponse serve_asset_request(const SchemeRequest& request, const AssetScope& scope);

struct ByteRange {
    uint64_t offset { 0 };
    uint64_t length { 0 };
    bool operator==(const ByteRange&) const = default;
};

enum class RangeOutcome {
    Whole,          // no usable Range header: serve everything
    Partial,        // serve `range`
    Unsatisfiable,  // 416
};

struct ParsedRange {
    RangeOutcome outcome { RangeOutcome::Whole };
    ByteRange range;
};

ParsedRange parse_range_header(std::optional<std::string> header, uint64_t size);

}
