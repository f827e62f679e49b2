#pragma once
// The sign-in provider's JSON API as tests meet it: one POST endpoint on
// 127.0.0.1 serving InitiateAuth (password and refresh), SignUp and
// RevokeToken with the provider's headers and bodies. It keeps users, issues
// JSON Web Tokens (sub, name, email), answers scripted errors per target,
// counts requests, and can hold refresh answers until released.

#include "Http/testing/LoopbackServer.h"

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace OrvoBackend::Testing {

// Base64url without padding, as JSON Web Tokens write their pieces.
std::string base64URL(const std::string& bytes);
// header.payload.signature with the payload as given (JSON text); the
// signature is a placeholder.
std::string jwt(const std::string& payload);

class FakeCognito {
  public:
    // What a request was for: "InitiateAuth/USER_PASSWORD_AUTH",
    // "InitiateAuth/REFRESH_TOKEN_AUTH", "SignUp", "RevokeToken".
    struct Request {
        std::string kind;
        std::string contentType;
        std::string target;
        std::string body;
    };

    FakeCognito();
    ~FakeCognito();
    FakeCognito(const FakeCognito&) = delete;
    FakeCognito& operator=(const FakeCognito&) = delete;

    // The endpoint to configure as the provider's ("http://127.0.0.1:<port>/").
    std::string endpoint() const { return server_.url("/"); }

    void addUser(const std::string& username, const std::string& password,
                 const std::string& name = "Test User", bool confirmed = true);
    // A refresh token the provider accepts for the user.
    std::string refreshTokenFor(const std::string& username);
    // Seconds an issued access token lives (3600 unless set).
    void setAccessLifetime(double seconds);
    // Whether SignUp confirms new accounts at once (true unless set).
    void setSignUpConfirms(bool confirms);

    // The next request of that kind ("SignUp", "InitiateAuth/…") gets this
    // error type (as "<namespace>#<type>") with the status, or this answer.
    void failNext(const std::string& kind, const std::string& type, int status = 400);
    void answerNext(const std::string& kind, int status, const std::string& body);

    // Refresh answers wait until release(); the count of those waiting.
    void holdRefreshes();
    void release() { server_.release(); }
    std::size_t heldRefreshes() const;

    // The hosted pages: GET /oauth2/authorize signs `username` in for the
    // client id and redirects to the loopback redirect URI with a code (or
    // with `error` when one is set); POST /oauth2/token checks the form,
    // the verifier against the challenge, the single-use code and the same
    // redirect URI. Their requests count as "authorize" and "token".
    void enableHostedPages(const std::string& clientID, const std::string& username);
    void setHostedError(const std::string& error);
    std::string base() const { return server_.url(""); }

    std::size_t count(const std::string& kind) const;
    std::vector<Request> requests() const;
    bool revoked(const std::string& refreshToken) const;

  private:
    struct User {
        std::string password;
        std::string name;
        std::string subject;
        bool confirmed = true;
    };
    struct Scripted {
        int status;
        std::string body;
    };

    struct Grant {
        std::string challenge;
        std::string redirectURI;
        std::string username;
    };

    void handle(const httplib::Request& request, httplib::Response& response);
    void authorize(const httplib::Request& request, httplib::Response& response);
    void token(const httplib::Request& request, httplib::Response& response);
    std::string issue(const std::string& username, bool withRefresh);

    platform::http::testing::LoopbackServer server_;
    mutable std::mutex mutex_;
    std::map<std::string, User> users_;
    std::map<std::string, std::string> refreshTokens_;  // token → user name
    std::map<std::string, std::deque<Scripted>> scripted_;
    std::vector<Request> requests_;
    std::vector<std::string> revoked_;
    double accessLifetime_ = 3600;
    bool signUpConfirms_ = true;
    bool holdRefreshes_ = false;
    std::size_t held_ = 0;
    int serial_ = 0;
    std::string hostedClient_;
    std::string hostedUser_;
    std::string hostedError_;
    std::map<std::string, Grant> codes_;
};

}  // namespace OrvoBackend::Testing
