// Hands this program's own readers to the model before main runs, so that
// reading a file never opens the file readers module.

#include "OrvoUI/Model/FileReaders/FileReaderTable.h"

namespace {

[[maybe_unused]] const bool linked = [] {
    OrvoUI::Model::FileToText::useLinkedReaders(&OrvoUI::Model::FileToText::fileReaderTable());
    return true;
}();

}  // namespace
