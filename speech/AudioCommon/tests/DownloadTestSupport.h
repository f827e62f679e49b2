#pragma once
// Shared by the model download tests: scoped environment variables, a
// temporary folder, and a fake model hub on loopback with fault injection.

#include "Crypto/Crypto.h"
#include "Http/testing/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace AudioCommon::testing {

// Sets (or clears) environment variables for one test and restores them.
class ScopedEnv {
  public:
    ScopedEnv() = default;
    ScopedEnv(std::initializer_list<std::pair<const char*, std::optional<std::string>>> values) {
        for (const auto& [name, value] : values) set(name, value);
    }
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const char* name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class TemporaryFolder {
  public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvo-dl-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string sha256Hex(const std::string& content) {
    return platform::crypto::hex(platform::crypto::sha256(content));
}

// Deterministic non-repeating bytes, so a misplaced chunk changes the digest.
inline std::string patternBytes(std::size_t size, unsigned seed = 1) {
    std::string bytes(size, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

// A model hub with the tree listing (paged by Link headers) and the resolve
// endpoint (whole and Range/206), plus a second host standing in for a CDN.
class FakeHub {
  public:
    struct File {
        // Shared, so serving a range never copies a large file.
        std::shared_ptr<const std::string> content;
        bool lfs = true;
        std::string sha256;
        // What the listing claims, when it should differ from the content.
        std::optional<std::string> listedSha256;
    };

    // Faults and knobs; change them only while no download runs.
    struct Behaviour {
        std::string commit = "c0ffee0000000000000000000000000000000001";
        std::size_t pageSize = 0;     // entries per listing page; 0 = one page
        int listingFailuresLeft = 0;  // answer 503 this many times
        int listingStatus = 503;
        std::optional<std::string> listingRetryAfter;  // sent with listingStatus
        bool redirectResolveToCdn = false;
        bool ignoreRange = false;                    // answer 200 with the whole file
        bool shortRanges = false;                    // one byte short
        int rangesBeforeDrop = -1;                   // after this many good ranges, drop mid-body
        bool stallRanges = false;                    // send half a range, then nothing
        std::set<std::string> stallWholeFiles;       // paths whose whole-file answer stalls
        std::map<std::string, int> statusForPath;    // e.g. 404, 500
        std::optional<std::string> foreignNextPage;  // a next link to another host
        int holdUntilInFlight = 0;                   // hold each range until this many run
        // The range from this offset is cut halfway; the others send their
        // second halves only once it is cut.
        std::optional<std::size_t> cutRangeFrom;
        int holdWholeUntilInFlight = 0;  // hold each whole-file answer until this many run
        int wholeDropsLeft = 0;          // drop this many whole-file answers halfway
        // Drop this many of the path's whole-file answers halfway.
        std::map<std::string, int> wholeDropsForPath;
        // Sent with the path's status.
        std::map<std::string, std::string> retryAfterForPath;
        // Answered 200 with the sign-in page of a network.
        std::set<std::string> webPageFiles;
        bool webPageListing = false;
        // Hostile answers: a whole file that never ends (no length), one
        // that announces 2 GB, a listing that never ends, and whole files
        // sent trickleBytes at a time with trickleStep run after each piece.
        std::set<std::string> endlessWholeFiles;
        std::set<std::string> hugeWholeFiles;
        bool endlessListing = false;
        std::set<std::string> trickleWholeFiles;
        std::size_t trickleBytes = 1;
        std::function<void()> trickleStep;
    };

    FakeHub() : hub_(24), cdn_(8) {
        hub_.server().Get(R"(/api/models/([^/]+)/([^/]+)/tree/([^/]+))",
                          [this](const httplib::Request& request, httplib::Response& response) {
                              listing(request, response);
                          });
        hub_.server().Get(R"(/([^/]+)/([^/]+)/resolve/([^/]+)/(.+))",
                          [this](const httplib::Request& request, httplib::Response& response) {
                              resolve(request, response, true);
                          });
        cdn_.server().Get(R"(/([^/]+)/([^/]+)/resolve/([^/]+)/(.+))",
                          [this](const httplib::Request& request, httplib::Response& response) {
                              resolve(request, response, false);
                          });
    }

    ~FakeHub() {
        // Stalled handlers of either server wait on the hub's release.
        hub_.release();
        cdn_.release();
    }

    std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(hub_.port()); }
    std::string cdnEndpoint() const { return "http://127.0.0.1:" + std::to_string(cdn_.port()); }

    void addFile(const std::string& path, std::string content, bool lfs = true) {
        std::lock_guard lock(mutex_);
        std::string digest = sha256Hex(content);
        files_.emplace_back(path, File{std::make_shared<const std::string>(std::move(content)), lfs,
                                       std::move(digest), std::nullopt});
    }
    void addDirectory(const std::string& path) {
        std::lock_guard lock(mutex_);
        directories_.push_back(path);
    }
    void setListedSha256(const std::string& path, std::string digest) {
        std::lock_guard lock(mutex_);
        for (auto& [name, file] : files_) {
            if (name == path) file.listedSha256 = std::move(digest);
        }
    }
    // Good ranges before a drop, and cuts, count from here.
    template <class F>
    void configure(F&& change) {
        std::lock_guard lock(mutex_);
        change(behaviour_);
        goodRanges_ = 0;
        std::lock_guard flight(flightMutex_);
        cuts_ = 0;
    }

    // What the hub and the CDN saw.
    struct Request {
        std::string host;  // "hub" or "cdn"
        std::string path;
        std::string range;
        std::string authorization;
    };
    std::vector<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<Request> requestsFor(const std::string& filePath) const {
        std::vector<Request> found;
        for (const Request& r : requests()) {
            if (r.path.size() >= filePath.size() &&
                r.path.compare(r.path.size() - filePath.size(), filePath.size(), filePath) == 0 &&
                r.path.find("/resolve/") != std::string::npos) {
                found.push_back(r);
            }
        }
        return found;
    }
    int listingRequests() const {
        int count = 0;
        for (const Request& r : requests()) count += r.path.find("/api/models/") == 0;
        return count;
    }
    int maxRangesInFlight() const { return maxInFlight_; }
    int maxWholeFilesInFlight() const { return maxWholeInFlight_; }
    // Bytes of file content written to the connections, whole and ranged.
    std::int64_t servedBytes() const { return servedBytes_; }
    int stalledRequests() const { return stalled_; }
    // Pieces the hostile answers sent: a client that stops reading stops it.
    int hostileChunks() const { return hostileChunks_; }

  private:
    static constexpr const char* signInPage =
        "<html><body>Sign in to use this network.</body></html>";

    void record(const httplib::Request& request, const std::string& host) {
        std::lock_guard lock(mutex_);
        requests_.push_back(Request{host, request.path, request.get_header_value("Range"),
                                    request.get_header_value("Authorization")});
    }

    void listing(const httplib::Request& request, httplib::Response& response) {
        record(request, "hub");
        std::lock_guard lock(mutex_);
        if (behaviour_.listingFailuresLeft > 0) {
            --behaviour_.listingFailuresLeft;
            response.status = behaviour_.listingStatus;
            if (behaviour_.listingRetryAfter)
                response.set_header("Retry-After", *behaviour_.listingRetryAfter);
            return;
        }
        if (behaviour_.webPageListing) {
            response.set_content(signInPage, "text/html; charset=utf-8");
            return;
        }
        if (behaviour_.endlessListing) {
            response.set_header("X-Repo-Commit", behaviour_.commit);
            response.set_chunked_content_provider(
                "application/json", [this](std::size_t offset, httplib::DataSink& sink) {
                    static const std::string spaces(64 * 1024, ' ');
                    if (offset == 0) return sink.write("[", 1);
                    ++hostileChunks_;
                    return sink.write(spaces.data(), spaces.size());
                });
            return;
        }
        std::vector<std::string> entries;
        for (const std::string& dir : directories_) {
            entries.push_back("{\"type\":\"directory\",\"path\":\"" + dir + "\",\"size\":0}");
        }
        for (const auto& [path, file] : files_) {
            std::string entry = "{\"type\":\"file\",\"path\":\"" + path + "\",\"size\":" +
                                std::to_string(file.lfs ? 134 : file.content->size());
            if (file.lfs) {
                entry += ",\"lfs\":{\"oid\":\"sha256:" + file.listedSha256.value_or(file.sha256) +
                         "\",\"size\":" + std::to_string(file.content->size()) + "}";
            }
            entries.push_back(entry + "}");
        }
        std::size_t cursor =
            request.has_param("cursor") ? std::stoul(request.get_param_value("cursor")) : 0;
        std::size_t size = behaviour_.pageSize == 0 ? entries.size() : behaviour_.pageSize;
        std::string body = "[";
        for (std::size_t i = cursor; i < entries.size() && i < cursor + size; ++i) {
            if (i > cursor) body += ",";
            body += entries[i];
        }
        body += "]";
        if (cursor + size < entries.size()) {
            std::string next = behaviour_.foreignNextPage.value_or(
                endpoint() + request.path +
                "?recursive=true&expand=true&cursor=" + std::to_string(cursor + size));
            response.set_header("Link", "<" + next + ">; rel=\"next\"");
        }
        response.set_header("X-Repo-Commit", behaviour_.commit);
        response.set_content(body, "application/json");
    }

    void resolve(const httplib::Request& request, httplib::Response& response, bool onHub) {
        record(request, onHub ? "hub" : "cdn");
        std::unique_lock lock(mutex_);
        const std::string path = request.matches[4];
        const std::string revision = request.matches[3];
        if (onHub && behaviour_.redirectResolveToCdn) {
            response.status = 302;
            response.set_header("Location", cdnEndpoint() + request.path + "?signature=abc");
            return;
        }
        if (auto status = behaviour_.statusForPath.find(path);
            status != behaviour_.statusForPath.end()) {
            response.status = status->second;
            if (auto wait = behaviour_.retryAfterForPath.find(path);
                wait != behaviour_.retryAfterForPath.end())
                response.set_header("Retry-After", wait->second);
            return;
        }
        if (behaviour_.webPageFiles.count(path)) {
            response.status = 200;
            response.set_content(signInPage, "text/html; charset=utf-8");
            return;
        }
        const File* file = nullptr;
        for (const auto& [name, candidate] : files_) {
            if (name == path) file = &candidate;
        }
        if (file == nullptr || (revision != "main" && revision != behaviour_.commit)) {
            response.status = 404;
            return;
        }
        std::shared_ptr<const std::string> content = file->content;
        response.set_header("X-Repo-Commit", behaviour_.commit);
        std::string range = request.get_header_value("Range");
        if (serveHostile(path, file->content, response)) return;
        if (range.empty() || behaviour_.ignoreRange) {
            bool stall = behaviour_.stallWholeFiles.count(path) > 0;
            bool drop = behaviour_.wholeDropsLeft > 0;
            if (drop) --behaviour_.wholeDropsLeft;
            if (auto left = behaviour_.wholeDropsForPath.find(path);
                !drop && left != behaviour_.wholeDropsForPath.end() && left->second > 0) {
                drop = true;
                --left->second;
            }
            int hold = behaviour_.holdWholeUntilInFlight;
            lock.unlock();
            response.status = 200;
            serve(response, content, 0, content->size(),
                  stall || drop ? content->size() / 2 : std::string::npos, stall, false, hold);
            return;
        }
        std::size_t start = std::stoul(range.substr(6));
        std::size_t end = std::stoul(range.substr(range.find('-') + 1));
        std::size_t length = end - start + 1;
        response.status = 206;
        response.set_header("Content-Range", "bytes " + std::to_string(start) + "-" +
                                                 std::to_string(end) + "/" +
                                                 std::to_string(content->size()));
        std::size_t cut = std::string::npos;
        bool stall = false;
        if (behaviour_.shortRanges) length -= 1;
        if (behaviour_.stallRanges) {
            cut = length / 2;
            stall = true;
        }
        if (behaviour_.rangesBeforeDrop >= 0) {
            if (goodRanges_ >= behaviour_.rangesBeforeDrop) cut = length / 2;
            ++goodRanges_;
        }
        std::size_t pause = std::string::npos;
        if (behaviour_.cutRangeFrom) {
            if (*behaviour_.cutRangeFrom == start) {
                cut = length / 2;
            } else {
                pause = length / 2;
            }
        }
        int hold = behaviour_.holdUntilInFlight;
        lock.unlock();
        serve(response, content, start, length, cut, stall, true, hold, pause);
    }

    // The hostile whole-file answers of the behaviour; false for none.
    bool serveHostile(const std::string& path, std::shared_ptr<const std::string> content,
                      httplib::Response& response) {
        static const std::string junk(64 * 1024, 'x');
        response.status = 200;
        if (behaviour_.endlessWholeFiles.count(path)) {
            response.set_chunked_content_provider("application/octet-stream",
                                                  [this](std::size_t, httplib::DataSink& sink) {
                                                      ++hostileChunks_;
                                                      return sink.write(junk.data(), junk.size());
                                                  });
            return true;
        }
        if (behaviour_.hugeWholeFiles.count(path)) {
            response.set_content_provider(
                std::size_t{2'000'000'000}, "application/octet-stream",
                [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    ++hostileChunks_;
                    return sink.write(junk.data(), std::min(length, junk.size())) &&
                           offset < std::size_t{2'000'000'000};
                });
            return true;
        }
        if (behaviour_.trickleWholeFiles.count(path)) {
            std::function<void()> step = behaviour_.trickleStep;
            const std::size_t piece = std::max<std::size_t>(behaviour_.trickleBytes, 1);
            response.set_chunked_content_provider(
                "application/octet-stream",
                [this, step, piece, content](std::size_t offset, httplib::DataSink& sink) {
                    if (offset >= content->size()) {
                        sink.done();
                        return true;
                    }
                    ++hostileChunks_;
                    const std::size_t length = std::min(piece, content->size() - offset);
                    if (!sink.write(content->data() + offset, length)) return false;
                    if (step) step();
                    return true;
                });
            return true;
        }
        return false;
    }

    // Streams content[start, start + length) in pieces; at `cut` it either
    // stalls (until the server stops) or drops the connection.
    void serve(httplib::Response& response, std::shared_ptr<const std::string> content,
               std::size_t start, std::size_t length, std::size_t cut, bool stall, bool isRange,
               int hold = 0, std::size_t pause = std::string::npos) {
        {
            std::unique_lock lock(flightMutex_);
            int& running = isRange ? inFlight_ : wholeInFlight_;
            ++running;
            std::atomic<int>& most = isRange ? maxInFlight_ : maxWholeInFlight_;
            most = std::max(most.load(), running);
            flightChanged_.notify_all();
            if (hold > 0) {
                flightChanged_.wait_for(lock, std::chrono::milliseconds(isRange ? 300 : 1000),
                                        [&] { return running >= hold; });
            }
        }
        response.set_chunked_content_provider(
            "application/octet-stream",
            [this, content, start, length, cut, stall, pause](std::size_t offset,
                                                              httplib::DataSink& sink) {
                if (offset >= length) {
                    sink.done();
                    return true;
                }
                if (cut != std::string::npos && offset >= cut) {
                    if (stall) {
                        ++stalled_;
                        hub_.waitForRelease();
                    }
                    {
                        std::lock_guard lock(flightMutex_);
                        ++cuts_;
                    }
                    flightChanged_.notify_all();
                    return false;
                }
                if (offset == pause) {
                    // Long enough after the cut for the client to have
                    // seen it before these bytes come.
                    std::unique_lock lock(flightMutex_);
                    flightChanged_.wait_for(lock, std::chrono::seconds(10),
                                            [this] { return cuts_ > 0; });
                    lock.unlock();
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                }
                std::size_t end = std::min(length, offset + 256 * 1024);
                if (cut != std::string::npos) end = std::min(end, cut);
                if (pause != std::string::npos && offset < pause) end = std::min(end, pause);
                if (!sink.write(content->data() + start + offset, end - offset)) return false;
                servedBytes_ += static_cast<std::int64_t>(end - offset);
                return true;
            },
            [this, isRange](bool) {
                std::lock_guard lock(flightMutex_);
                --(isRange ? inFlight_ : wholeInFlight_);
                flightChanged_.notify_all();
            });
    }

    platform::http::testing::LoopbackServer hub_;
    platform::http::testing::LoopbackServer cdn_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, File>> files_;
    std::vector<std::string> directories_;
    Behaviour behaviour_;
    std::vector<Request> requests_;
    int goodRanges_ = 0;
    std::mutex flightMutex_;
    int cuts_ = 0;
    std::condition_variable flightChanged_;
    int inFlight_ = 0;
    int wholeInFlight_ = 0;
    std::atomic<int> maxInFlight_{0};
    std::atomic<int> maxWholeInFlight_{0};
    std::atomic<int> stalled_{0};
    std::atomic<std::int64_t> servedBytes_{0};
    std::atomic<int> hostileChunks_{0};
};

// Two callers fetch a file into one folder at once, through
// `fetchTogether(folder, path)`, which checks that both succeed: a file of
// half a MiB, fetched whole, and one of six ranges (with a range threshold
// of 1 MiB and chunks of half a MiB). Each answer waits a moment for a
// second transfer of its kind, so that a caller fetching for itself beside
// the other is caught at it; the file must be fetched once and be whole.
inline void expectOneTransferForTwo(
    FakeHub& hub,
    const std::function<void(const std::filesystem::path&, const std::string&)>& fetchTogether) {
    struct Case {
        const char* path;
        std::size_t size;
        std::size_t requests;
    };
    const Case cases[] = {
        {"small.safetensors", 512 * 1024, 1},
        {"large.safetensors", 3 * 1024 * 1024, 6},
    };
    hub.configure([](FakeHub::Behaviour& b) {
        b.holdWholeUntilInFlight = 2;
        b.holdUntilInFlight = 12;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string content = patternBytes(c.size, 3);
        hub.addFile(c.path, content);
        const TemporaryFolder target;
        fetchTogether(target.path(), c.path);
        EXPECT_EQ(hub.requestsFor(c.path).size(), c.requests);
        EXPECT_EQ(sha256Hex(readFile(target / c.path)), sha256Hex(content));
        EXPECT_FALSE(std::filesystem::exists(target / ".incomplete"));
    }
}

}  // namespace AudioCommon::testing
