#pragma once
// The command that starts or stops a recording from any app where the
// desktop binds no keys for Orvo: the user adds it as a custom shortcut in
// the desktop's keyboard settings. Such a setting, like a launcher, runs
// its command without the PATH of the user's login shell, so the program
// is named as Orvo's installed desktop entry names it: by its absolute
// path.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orvo {

// `applicationFolders` are the desktop's application folders in lookup
// order (the user's own first); `program` is this process's executable.
// The entry the desktop finds first under Orvo's id names the program when
// its Exec program is this one (a link to it counts); otherwise `program`
// itself. The program is quoted as a shell word where it holds a character
// a keyboard setting would split or expand, and followed by
// " --toggle-recording".
std::string toggleRecordingCommand(const std::vector<std::filesystem::path>& applicationFolders,
                                   const std::filesystem::path& program);

// The program of a desktop entry's Exec value: its first argument with the
// string value's escapes, the argument's quotes and the doubled % undone;
// none for an empty or unterminated one.
std::optional<std::string> execProgram(std::string_view exec);

}  // namespace Orvo
