// The child the process tests start: its first argument says what to do.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "args") {
        for (int i = 2; i < argc; ++i) std::printf("%s\n", argv[i]);
        return 0;
    }
    if (mode == "env") {
        for (char** entry = environ; *entry != nullptr; ++entry) std::printf("%s\n", *entry);
        return 0;
    }
    if (mode == "fds") {
        // Every descriptor open here but the one listing the folder.
        DIR* folder = opendir("/proc/self/fd");
        const int own = dirfd(folder);
        while (dirent* entry = readdir(folder)) {
            if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own) continue;
            std::printf("%s\n", entry->d_name);
        }
        closedir(folder);
        return 0;
    }
    if (mode == "sigpipe") {
        struct sigaction current {};
        sigaction(SIGPIPE, nullptr, &current);
        std::printf("%s\n", current.sa_handler == SIG_DFL ? "default" : "changed");
        return 0;
    }
    if (mode == "exit" && argc > 3) {
        // A message on standard error of the given size, then the given code.
        const std::string message(static_cast<std::size_t>(std::atoi(argv[3])), 'e');
        std::fwrite(message.data(), 1, message.size(), stderr);
        return std::atoi(argv[2]);
    }
    if (mode == "hang") {
        std::printf("started\n");
        std::fflush(stdout);
        for (;;) pause();
    }
    return 64;
}
