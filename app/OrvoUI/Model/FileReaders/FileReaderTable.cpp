/*
 * Picks a reader by the kind of file and turns whatever it throws into a plain value, so no
 * exception leaves through the function pointer in the table. The caller gets a reading, a refusal
 * or the failed flag.
 */
#include "OrvoUI/Model/FileReaders/FileReaderTable.h"

#include "OrvoUI/Model/TextReaders/FileToTextReaders.h"

namespace OrvoUI::Model::FileToText {
namespace {

ReaderOutcome readFile(ReaderKind kind, const std::filesystem::path& path, const std::string& name,
                       const std::string& extension) {
    ReaderOutcome outcome;
    try {
        switch (kind) {
            case ReaderKind::image:
                outcome.reading = detail::readImage(path, name);
                break;
            case ReaderKind::pdf:
                outcome.reading = detail::readPDF(path, name);
                break;
            case ReaderKind::document:
                outcome.reading = detail::readDocument(path, name, extension);
                break;
            case ReaderKind::table:
                // The comparison is exact, so "TSV" in capitals would give false.
                outcome.reading = detail::readTable(path, name, extension == "tsv");
                break;
        }
    } catch (const Refusal& refusal) {
        // Caught ahead of the catch-all, so a refusal keeps its own reason.
        outcome.refusal = refusal;
    } catch (...) {
        // A decoder that gave up in its own way (memory, a malformed part).
        outcome.failed = true;
    }
    return outcome;
}

const ReaderEntry table{readerInterfaceVersion, &readFile};

}  // namespace

const ReaderEntry& fileReaderTable() {
    return table;
}

}  // namespace OrvoUI::Model::FileToText
