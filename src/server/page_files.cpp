/*
 * Serves files from one folder. Find turns a URL path into a canonical file inside the folder,
 * then returns a loaded PageFile from a cache keyed by that path; it loads the file again when its
 * size or write time has changed. Loading reads the whole file, picks the content type by
 * extension, gzips the kinds marked for it once, and sets a quoted ETag from the first 20 hex
 * digits of the body's SHA-256. Files are handed out as shared pointers, so a replaced cache entry
 * stays alive for any request still sending it.
 */
#include "server/page_files.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "server/key_hash.h"

namespace fs = std::filesystem;

namespace {

enum class Packing { kAsIs, kByHttp, kGzipped };

// Text the HTTP library compresses itself as it sends it (with gzip or brotli, as the browser
// takes them); the other files that shrink are gzipped here, once.
struct Kind {
    const char* extension;
    const char* type;
    Packing packing;
};
constexpr Kind kKinds[] = {
    {".html", "text/html; charset=utf-8", Packing::kByHttp},
    {".js", "text/javascript; charset=utf-8", Packing::kByHttp},
    {".wasm", "application/wasm", Packing::kGzipped},
    {".data", "application/octet-stream", Packing::kGzipped},
    {".webmanifest", "application/manifest+json", Packing::kGzipped},
    {".png", "image/png", Packing::kAsIs},
};

std::string Gzip(const std::string& bytes) {
    z_stream stream{};
    // 15 window bits plus 16 asks zlib for a gzip header and trailer instead of a zlib one.
    constexpr int kGzipWindow = 15 + 16;
    if (deflateInit2(&stream, 9, Z_DEFLATED, kGzipWindow, 9, Z_DEFAULT_STRATEGY) != Z_OK) return "";
    // deflateBound sizes the output so that one Z_FINISH call finishes the stream; any other
    // outcome gives an empty string.
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return done ? out : "";
}

// The file a URL's path names inside the folder; nothing for a hidden or climbing part.
std::optional<fs::path> PathOf(const fs::path& folder, std::string url) {
    url.resize(std::min(url.size(), url.find_first_of("?#")));
    if (url.empty() || url == "/") url = "/index.html";
    std::istringstream parts(url.substr(1));
    fs::path path = folder;
    for (std::string part; std::getline(parts, part, '/');) {
        // Refuses empty parts, which come from a doubled or trailing slash, and any part starting
        // with a dot, such as .. or a hidden file. For example, "/app.js?v=3" becomes app.js.
        if (part.empty() || part[0] == '.') return std::nullopt;
        path /= part;
    }
    std::error_code error;
    const fs::path real = fs::canonical(path, error);
    if (error || !fs::is_regular_file(real, error)) return std::nullopt;
    const auto [end, unused] = std::mismatch(folder.begin(), folder.end(), real.begin());
    // canonical resolves symbolic links, so a link leading outside the folder ends elsewhere and
    // is refused here. folder_ is canonical too, so the two paths compare like for like.
    if (end != folder.end()) return std::nullopt;
    return real;
}

std::shared_ptr<const PageFile> Load(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    auto file = std::make_shared<PageFile>();
    file->body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::string extension = path.extension().string();
    file->type = "application/octet-stream";
    for (const Kind& kind : kKinds) {
        if (extension != kind.extension) continue;
        file->type = kind.type;
        file->shrinks = kind.packing != Packing::kAsIs;
        if (kind.packing == Packing::kGzipped) file->gzipped = Gzip(file->body);
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file->body.data());
    file->etag = "\"" + Sha256Hex({bytes, file->body.size()}).substr(0, 20) + "\"";
    return file;
}

}  // namespace

namespace {

fs::path Canonical(const fs::path& folder) {
    std::error_code error;
    const fs::path real = fs::canonical(folder, error);
    return error ? fs::absolute(folder) : real;
}

}  // namespace

PageFiles::PageFiles(const fs::path& folder) : folder_(Canonical(folder)) {}

std::shared_ptr<const PageFile> PageFiles::Find(const std::string& urlPath) {
    const auto path = PathOf(folder_, urlPath);
    if (!path) return nullptr;
    std::error_code error;
    const auto size = fs::file_size(*path, error);
    const auto time = fs::last_write_time(*path, error);
    if (error) return nullptr;
    {
        const std::lock_guard lock(mutex_);
        const auto found = kept_.find(*path);
        // The lock is released before Load, so two requests may load the same file at once. The
        // later store wins, and both hold the same file's contents.
        if (found != kept_.end() && found->second.size == size && found->second.time == time)
            return found->second.file;
    }
    auto file = Load(*path);
    if (!file) return nullptr;
    const std::lock_guard lock(mutex_);
    kept_[*path] = {size, time, file};
    return file;
}
