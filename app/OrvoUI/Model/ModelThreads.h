#pragma once
// How many threads the speech models run on: "Automatic", the machine's
// physical cores less one for the interface and the audio, at least 1 and
// at most 8, or a count the user chose, from 1 to the machine's cores. The
// composition root stores the choice and hands it to the speech engine.

namespace OrvoUI::Model {

inline constexpr int mostAutomaticModelThreads = 8;

// The count "Automatic" stands for on a machine of `physicalCores`.
int automaticModelThreads(int physicalCores);

}  // namespace OrvoUI::Model
