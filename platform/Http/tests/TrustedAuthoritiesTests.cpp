/*
 * Checks how SSL_CERT_FILE and SSL_CERT_DIR choose the certificates a client trusts. The first
 * test reads the variables directly and compares the paths taken. The second fetches from a TLS
 * loopback server in a child process for each setting, and the child's exit code carries the
 * result back.
 */
#include "Http/Client.h"
#include "Http/TrustedAuthorities.h"
#include "Http/testing/LoopbackServer.h"
#include "testing/Command.h"
#include "testing/ScopedVariable.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace platform::http {
namespace {

using platform::testing::ScopedVariable;
using platform::testing::TemporaryFolder;

TEST(HttpTrustedAuthorities, OnlyAReadableFileAndTheFirstFolderAreTaken) {
    TemporaryFolder folder("orvo-http-authorities");
    // The text is no real certificate, yet the path is expected back, so the contents play no part
    // in this check.
    const std::string bundle = folder.write("bundle.pem", "certificates").string();
    const std::string hashed = (folder / "hashed").string();
    std::filesystem::create_directory(hashed);
    const std::string missing = (folder / "missing").string();
    // nullopt stands for an unset variable and "" for one set to nothing; an expected "" means
    // that no path was taken.
    struct Case {
        std::optional<std::string> file;
        std::optional<std::string> folders;
        std::string expectedFile;
        std::string expectedFolder;
    };
    // Only the first entry of a colon-separated list counts: `hashed:missing` gives `hashed`, but
    // `missing:hashed` gives nothing, with no falling through to the second. A leading colon makes
    // the first entry empty, with the same result.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "", ""},
        {"", "", "", ""},
        {bundle, hashed, bundle, hashed},
        {missing, missing, "", ""},
        // A folder is no bundle, and a bundle no folder.
        {hashed, bundle, "", ""},
        {std::nullopt, hashed + ":" + missing, "", hashed},
        {std::nullopt, missing + ":" + hashed, "", ""},
        {std::nullopt, ":" + hashed, "", ""},
    };
    for (const Case& each : cases) {
        ScopedVariable file("SSL_CERT_FILE", each.file);
        ScopedVariable folders("SSL_CERT_DIR", each.folders);
        const TrustedAuthorities named = trustedAuthoritiesFromEnvironment();
        EXPECT_EQ(named.file, each.expectedFile) << each.file.value_or("unset");
        EXPECT_EQ(named.folder, each.expectedFolder) << each.folders.value_or("unset");
    }
}

// These double as process exit codes, so each outcome needs its own number.
enum Outcome { accepted = 0, refusedAsUntrusted = 2, otherFailure = 3 };

// Run in a process of its own, since the client reads the variables once:
// a TLS loopback server with a certificate of its own, trusted through
// `setting` ("file", "folder", "missing file" or nothing).
[[noreturn]] void fetchTrusting(const std::string& setting) {
    // Stays as it is when an HttpError of another kind arrives, so only a certificate refusal
    // counts as untrusted.
    int outcome = otherFailure;
    {
        TemporaryFolder folder("orvo-http-trust");
        const auto tls = testing::makeSelfSignedCertificate(folder.path());
        const auto hashed = folder / "hashed";
        std::filesystem::create_directory(hashed);
        std::filesystem::copy_file(tls.certificate, hashed / "loopback.pem");
        // OpenSSL looks up a folder's certificates by hash-based names, so loopback.pem must be
        // copied in first and then given such a name.
        if (platform::testing::runQuietly({"openssl", "rehash", hashed.string()}) != 0)
            std::exit(otherFailure);
        ::unsetenv("SSL_CERT_FILE");
        ::unsetenv("SSL_CERT_DIR");
        // Set before the client is first used, because later changes would not be seen.
        if (setting == "file") ::setenv("SSL_CERT_FILE", tls.certificate.c_str(), 1);
        if (setting == "folder") ::setenv("SSL_CERT_DIR", hashed.c_str(), 1);
        if (setting == "missing file") ::setenv("SSL_CERT_FILE", (folder / "none.pem").c_str(), 1);
        testing::LoopbackServer server(tls);
        server.server().Get("/x", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("x", "text/plain");
        });
        Request request;
        request.url = server.url("/x");
        try {
            outcome = Client().send(request).body == "x" ? accepted : otherFailure;
        } catch (const HttpError& error) {
            if (error.kind() == HttpError::Kind::untrustedCertificate) outcome = refusedAsUntrusted;
        }
    }
    // std::exit does not destroy local objects, so the block above closes first to let the server
    // and folder clean up.
    std::exit(outcome);
}

TEST(HttpTrustedAuthorities, TheClientTrustsWhatTheVariablesName) {
    // This style runs the test binary anew for each child, so no variables read earlier carry
    // over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The baseline: with nothing set the server is refused, so the acceptances below must come
    // from the variables.
    EXPECT_EXIT(fetchTrusting(""), ::testing::ExitedWithCode(refusedAsUntrusted), "");
    EXPECT_EXIT(fetchTrusting("file"), ::testing::ExitedWithCode(accepted), "");
    EXPECT_EXIT(fetchTrusting("folder"), ::testing::ExitedWithCode(accepted), "");
    EXPECT_EXIT(fetchTrusting("missing file"), ::testing::ExitedWithCode(refusedAsUntrusted), "");
}

}  // namespace
}  // namespace platform::http
