#pragma once
// What the last download of the speech models listed, kept in the settings,
// so that a later run can tell what the cache keeps of it before anything is
// listed again: "Not downloaded · 9 MB of 1.2 GB kept for the next try" the
// way the run that was cut said it. Pure functions; the measuring reads the
// cache with a few stats per file and belongs on a worker.

#include "Orvo/SpeechModelSource.h"
#include "OrvoUI/Model/SpeechModelSources.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orvo::SpeechModelSource {

inline constexpr std::string_view listedKey = "OrvoSpeechModelsListed";

// The plan's host and, for each entry it could fetch, the repository, the
// revision and the files with their sizes, as stored text.
std::string listingText(const Plan& plan);

// The models as the cache holds them for the stored listing: each wanted
// model complete on disk installed, each other one waiting with its listed
// size and what the cache keeps of it (files in place at their listed size,
// and the chunks a cut ranged transfer kept, at the listed revision). Only
// a listing of the hub and repository `repositories` names now counts, and
// only the files the catalogue gives the model. None when the text cannot
// be read, a missing model has no size listed, or nothing is kept.
std::optional<OrvoUI::Model::SpeechModelSources> keptOnDisk(std::string_view listed,
                                                            const std::vector<Model>& wanted,
                                                            const Repositories& repositories,
                                                            const std::filesystem::path& cache);

}  // namespace Orvo::SpeechModelSource
