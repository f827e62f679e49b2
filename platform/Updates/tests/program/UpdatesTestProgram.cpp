// Stands in for a packaged bin/orvo in the self-check tests. Asked for
// --version it reads "answer" beside itself: "hang" never answers, "fail"
// exits 1, "flood" prints without end, anything else is printed as the
// version line.

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]) != "--version") return 2;
    char self[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 3;
    std::string folder(self, static_cast<std::size_t>(n));
    folder = folder.substr(0, folder.rfind('/'));
    std::ifstream in(folder + "/answer");
    std::string answer;
    std::getline(in, answer);
    if (answer == "hang") {
        for (;;) ::pause();
    }
    if (answer == "fail") {
        std::puts("Orvo 9.9 (9)");
        return 1;
    }
    if (answer == "flood") {
        for (;;) std::puts("Orvo Orvo Orvo Orvo");
    }
    std::puts(answer.c_str());
    return 0;
}
