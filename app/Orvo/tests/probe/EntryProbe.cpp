// The orvo entry with a scripted snapshot renderer: it writes one small
// file per size class, and fails after the first when the filter is "fail".

#include "Error/Error.h"
#include "Orvo/Process.h"

#include <fstream>

int main(int argc, char** argv) {
    Orvo::EntryRenderers renderers;
    renderers.snapshot = [](const std::filesystem::path& folder,
                            const std::vector<OrvoUI::Model::SizeClass>& classes,
                            const std::optional<std::string>& filter,
                            const Orvo::EntryRenderers::Log& log) {
        std::filesystem::create_directories(folder);
        Orvo::EntryRenderers::Files files;
        for (const auto c : classes) {
            const std::string name = "probe-" + std::string(OrvoUI::Model::label(c)) + "-light.png";
            std::ofstream(folder / name) << "png";
            files.push_back(folder / name);
            log(name);
            if (filter == "fail")
                throw platform::Error("probe failure", "The probe was told to fail.");
        }
        return files;
    };
    return Orvo::runProcess(argc, argv, renderers);
}
