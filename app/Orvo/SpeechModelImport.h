#pragma once
// Speech models from a folder the user already has: each catalogue entry is
// looked for there under its repository's folder name (with or without the
// account folder above it) or as a flat folder of its files, checked file
// by file (names, sizes, digests where known, and a weights file's header
// as the loader reads it: bounds, data types, tensor sizes, overlaps), and
// copied into the speech model cache, hard linked where the file system
// allows and the file has no other name. Links are followed only as far as
// they stay inside the chosen folder. An entry is built in a temporary
// folder beside its place and renamed into it, so a failure leaves nothing
// half-copied. Only the files the catalogue names are taken. Blocking, for
// a worker thread.

#include "Orvo/SpeechModelConversion.h"
#include "OrvoCapture/SpeechModels.h"
#include "OrvoUI/Model/SpeechModelSources.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace Orvo::SpeechModelImport {

struct ExpectedFile {
    std::string path;  // relative to the model's folder
    std::optional<std::int64_t> size;
    // 64 lower-case hex characters.
    std::optional<std::string> sha256;

    bool operator==(const ExpectedFile&) const = default;
};

struct Entry {
    OrvoCapture::SpeechModels::Model model;
    std::vector<ExpectedFile> files;
};

// The models with only their files' names known.
std::vector<Entry> entries(const std::vector<OrvoCapture::SpeechModels::Model>& models);

// An item while it changes (its copy begun, a conversion's progress) and
// once it is done, by its entry's index.
using ItemReport =
    std::function<void(std::size_t index, const OrvoUI::Model::SpeechModelItem& item)>;

// One item per entry, in order: "installed", "missing files: …", "links
// out of the folder: …", "wrong size: …", "wrong hash: …", "damaged: …" (a
// weights file the loader would refuse), "not in this folder", or why the
// copy failed.
// A model converted from its publisher's files is taken already converted
// (its manifest complete) or, failing that, converted through `convert`
// from its publisher's files as the hub serves them: in the folder itself,
// in a folder named after the repository (with or without the publisher's
// folder above it), or in the hub's own cache layout; the files are read
// where they are and never leave the chosen folder through a link.
// A copy that would not fit on the cache's disk is not begun ("Not enough
// free space: …"). A stop is seen between files and within a file's copy:
// it throws platform::CancellationError, with nothing of the entry in hand
// left behind and the entries done reported.
std::vector<OrvoUI::Model::SpeechModelItem> importFolder(
    const std::filesystem::path& folder, const std::vector<Entry>& entries,
    const std::filesystem::path& cache, std::stop_token stop = {},
    const SpeechModelConversion::Converter& convert = {}, const ItemReport& report = {});

}  // namespace Orvo::SpeechModelImport
