// The file readers module's one exported symbol: the table the app reads
// when it opens the module.

#include "OrvoUI/Model/FileReaders/FileReaderTable.h"

extern "C" __attribute__((visibility("default"))) const OrvoUI::Model::FileToText::ReaderEntry*
orvo_file_readers_entry() {
    return &OrvoUI::Model::FileToText::fileReaderTable();
}
