#pragma once
// Where the speech models come from when no signed bundle brings them: one
// item per catalogue entry with its download progress or the outcome of
// its import from a folder, and the totals of the download as a whole.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {

struct SpeechModelItem {
    enum class State { waiting, working, installed, failed, absent };

    std::string id;    // "account/repository" in the catalogue
    std::string name;  // for the user: "Speech recognition"
    // Known once the repository was listed.
    std::optional<std::int64_t> totalBytes;
    std::int64_t bytesWritten = 0;
    State state = State::waiting;
    // "installed", "missing files: …", "wrong size: …", an error; empty
    // while waiting or working.
    std::string result;
    // 0...1 while its publisher's files are converted on this computer.
    std::optional<double> converted{};
    // What it does, in a few words: "writes down what is said".
    std::string about{};
    // The publisher's page on the hub ("https://<hub>/<repository>") when
    // the hub refused its files until the user accepts its conditions.
    std::string conditionsPage{};

    bool operator==(const SpeechModelItem&) const = default;
};

struct SpeechModelSources {
    enum class Activity { idle, measuring, downloading, importing, converting };

    Activity activity = Activity::idle;
    std::vector<SpeechModelItem> items;
    // The download's size, known before its first byte moves.
    std::optional<std::int64_t> totalBytes;
    std::int64_t bytesWritten = 0;
    // The folder of the last import.
    std::optional<std::string> folder;
    // What is being converted, for the headline: "the speech recognizer".
    std::string converting;

    bool isRunning() const { return activity != Activity::idle; }

    bool operator==(const SpeechModelSources&) const = default;
};

// Where the speech models are downloaded from without the service: the
// hub's address and the account the catalogue's repositories live under,
// so that a mirror can stand in.
struct SpeechModelRepository {
    std::string host;   // "https://…"
    std::string owner;  // one path component

    bool operator==(const SpeechModelRepository&) const = default;
};

// The hub token as Settings may show it: whether one the user entered is
// kept (the token itself is never shown back), whether the environment
// supplies one (HF_TOKEN), and whether the user vouched for the mirror in
// use, so that the token goes to it too. The token never goes to any other
// host, nor over plain http.
struct SpeechModelHubAccess {
    bool tokenStored = false;
    bool environmentToken = false;
    bool mirrorTrusted = false;
    // How many tokens this run has kept: the field a token was typed in
    // empties once the keyring has it, and keeps it when the keyring refused.
    int tokensKept = 0;

    bool operator==(const SpeechModelHubAccess&) const = default;
};

// The line above the items: what is being checked or fetched, with the
// download's size before it starts; empty when there is nothing to say.
std::string headline(const SpeechModelSources& sources);
// The first line of an item: its name, what it does and its size once
// known ("Speech recognition — writes down what is said · 1.2 GB").
std::string title(const SpeechModelItem& item);
// The line under it: nothing while waiting (its size is in its title), its
// progress while working, its outcome once done.
std::string detail(const SpeechModelItem& item);
// Why a download from the repositories did not install every model, and
// what to do next: the first failed item's outcome; none when no item
// failed, so the caller says what it knows. A repository closed until its
// conditions are accepted names its page and the hub token.
std::optional<std::string> failureMessage(const SpeechModelSources& sources);
// 0...1 for a bar, none when the item shows no bar.
std::optional<double> fraction(const SpeechModelItem& item);

}  // namespace OrvoUI::Model
