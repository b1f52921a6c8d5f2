// The web page's folder, served as a web host should: gzip for the files that shrink (not the PNG
// icons), an ETag on every file so that a browser asks again cheaply (304), and
// Cache-Control: no-cache. Only files inside the folder are served.
#pragma once

#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct PageFile {
    std::string type;
    std::string etag;
    std::string body;
    bool shrinks = false;  // sent compressed to a browser that takes it
    std::string gzipped;   // when not compressed on the way
};

class PageFiles {
  public:
    explicit PageFiles(const std::filesystem::path& folder);
    // The file of a URL's path ("/" is index.html), or nothing outside the folder or missing.
    std::shared_ptr<const PageFile> Find(const std::string& urlPath);

  private:
    struct Kept {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time;
        std::shared_ptr<const PageFile> file;
    };
    std::filesystem::path folder_;
    std::mutex mutex_;
    std::map<std::filesystem::path, Kept> kept_;
};
