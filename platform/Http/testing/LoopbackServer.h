#pragma once
// A cpp-httplib server on 127.0.0.1 for tests that need a real HTTP peer,
// plain or over TLS with a given certificate. Handlers that hold a connection
// open wait on release(), which the destructor triggers, so a stopped test
// never leaves a thread behind. Tests that include this link HttpTestServer.

#include "testing/Command.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace platform::http::testing {

// A PEM certificate and its unencrypted private key.
struct TLSFiles {
    std::filesystem::path certificate;
    std::filesystem::path privateKey;
};

// Makes a fresh self-signed certificate for `host` (127.0.0.1, or a name a
// proxy takes to the loopback server) in `folder` with the openssl command;
// throws when it cannot.
inline TLSFiles makeSelfSignedCertificate(const std::filesystem::path& folder,
                                          const std::string& host = "127.0.0.1") {
    TLSFiles files{folder / "loopback-cert.pem", folder / "loopback-key.pem"};
    const bool address = host.find_first_not_of("0123456789.") == std::string::npos;
    const int status = platform::testing::runQuietly(
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-days", "2", "-subj", "/CN=" + host, "-addext",
         std::string("subjectAltName=") + (address ? "IP:" : "DNS:") + host, "-keyout",
         files.privateKey.string(), "-out", files.certificate.string()});
    if (status != 0 || !std::filesystem::exists(files.certificate)) {
        throw std::runtime_error("openssl could not make a certificate");
    }
    return files;
}

class LoopbackServer {
  public:
    explicit LoopbackServer(std::size_t threads = 16)
        : LoopbackServer(std::make_unique<httplib::Server>(), threads, false) {}
    explicit LoopbackServer(const TLSFiles& tls, std::size_t threads = 16)
        : LoopbackServer(
              std::make_unique<httplib::SSLServer>(tls.certificate.c_str(), tls.privateKey.c_str()),
              threads, true) {}
    ~LoopbackServer() {
        release();
        server_->stop();
        if (thread_.joinable()) thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return *server_; }
    int port() const { return port_; }
    std::string url(const std::string& path = "/") const {
        return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
               path;
    }

    // Blocks a handler until release() or the time-out (a guard against a
    // test that forgets to release); true when released.
    bool waitForRelease(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        std::unique_lock lock(mutex_);
        return released_cv_.wait_for(lock, timeout, [this] { return released_; });
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        released_cv_.notify_all();
    }

  private:
    LoopbackServer(std::unique_ptr<httplib::Server> server, std::size_t threads, bool tls)
        : server_(std::move(server)), tls_(tls) {
        if (!server_->is_valid()) throw std::runtime_error("could not set up the loopback server");
        server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
        server_->set_keep_alive_timeout(1);
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("could not bind a loopback port");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // stop() only takes effect on a running server, so wait for it.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::unique_ptr<httplib::Server> server_;
    bool tls_ = false;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_cv_;
    bool released_ = false;
};

}  // namespace platform::http::testing
