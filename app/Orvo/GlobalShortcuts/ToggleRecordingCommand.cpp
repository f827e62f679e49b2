/*
 * Finds the first installed desktop entry, takes the program from its Exec value and uses that
 * name if it leads to the running executable. Whatever fails on the way, from a missing entry to
 * an unterminated quote, falls back to the executable's own path. The chosen name is then quoted
 * and the flag appended.
 */
#include "Orvo/GlobalShortcuts/ToggleRecordingCommand.h"

#include "Files/Files.h"

#include <fstream>

namespace Orvo {
namespace {

namespace fs = std::filesystem;

constexpr const char* entryName = "app.orvo.Orvo.desktop";

// The string value's escapes (\s, \n, \t, \r, \\); any other backslash is
// left for the Exec quoting.
std::string unescapedValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (const char next = value[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            // Keeps the backslash, so that an escaped double quote reaches execProgram intact and
            // is undone there.
            default:
                out += '\\';
                out += next;
        }
    }
    return out;
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // Also drops a carriage return, so group headers still match in a file with CRLF line ends.
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// The Exec value of the entry's main group; none without one.
std::optional<std::string> mainExec(const fs::path& entry) {
    std::ifstream in(entry);
    std::string line;
    bool inMain = false;
    while (std::getline(in, line)) {
        const std::string text = trimmed(line);
        if (text.starts_with('[')) {
            // Any other group ends the main one, so the Exec of a desktop action is not taken.
            inMain = text == "[Desktop Entry]";
            continue;
        }
        if (!inMain) continue;
        const auto equals = text.find('=');
        // The key is compared whole, so TryExec does not match, and only the first equals sign
        // splits, so the value may hold more.
        if (equals == std::string::npos || trimmed(text.substr(0, equals)) != "Exec") continue;
        return trimmed(std::string_view(text).substr(equals + 1));
    }
    return std::nullopt;
}

// The program a launcher runs for an entry's program: a bare name through
// PATH, as the launcher looks it up.
std::optional<fs::path> resolved(const std::string& program) {
    if (program.find('/') != std::string::npos) return fs::path(program);
    return platform::files::findExecutable(program);
}

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    // Compares the files themselves, so a link equals its target; a path that cannot be examined
    // counts as different instead of throwing.
    return fs::equivalent(a, b, error) && !error;
}

// As one word for the shell-like parsers keyboard settings use.
std::string shellWord(const std::string& text) {
    constexpr std::string_view plain =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+,:@=";
    if (!text.empty() && text.find_first_not_of(plain) == std::string::npos) return text;
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') {
            // A single quote cannot stand inside single quotes, so the word is closed, an escaped
            // quote added and the word reopened: it's becomes 'it'\''s'.
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

}  // namespace

std::optional<std::string> execProgram(std::string_view exec) {
    // The value's escapes go first, as the quoting was applied beneath them: four backslashes in
    // the file become two here and one after the quotes are undone.
    const std::string value = unescapedValue(exec);
    std::size_t i = value.find_first_not_of(" \t");
    if (i == std::string::npos) return std::nullopt;
    std::string program;
    if (value[i] == '"') {
        bool closed = false;
        for (++i; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) {
                program += value[++i];
            } else if (value[i] == '"') {
                closed = true;
                break;
            } else {
                program += value[i];
            }
        }
        if (!closed) return std::nullopt;
    } else {
        for (; i < value.size() && value[i] != ' ' && value[i] != '\t'; ++i) program += value[i];
    }
    std::string out;
    for (std::size_t at = 0; at < program.size(); ++at) {
        out += program[at];
        // Skips the second sign of a pair, so 50%% gives 50%, while a single % stays as it is.
        if (program[at] == '%' && at + 1 < program.size() && program[at + 1] == '%') ++at;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::string toggleRecordingCommand(const std::vector<fs::path>& applicationFolders,
                                   const fs::path& program) {
    std::string named = program.string();
    for (const fs::path& folder : applicationFolders) {
        const fs::path entry = folder / entryName;
        std::error_code error;
        if (!fs::is_regular_file(entry, error)) continue;
        // The desktop runs the first entry of an id; later ones are hidden.
        const auto exec = mainExec(entry);
        const auto entryProgram = exec ? execProgram(*exec) : std::nullopt;
        const auto path = entryProgram ? resolved(*entryProgram) : std::nullopt;
        // Takes the entry's own spelling, not the resolved path, so a link or a bare name stays as
        // the entry has it.
        if (path && sameFile(*path, program)) named = *entryProgram;
        break;
    }
    return shellWord(named) + " --toggle-recording";
}

}  // namespace Orvo
