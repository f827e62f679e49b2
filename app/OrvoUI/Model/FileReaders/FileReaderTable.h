#pragma once
// The table of the readers this library holds, as the file readers module
// exports it and as programs that link the readers hand it to the model.

#include "OrvoUI/Model/TextReaders/FileReaderModule.h"

namespace OrvoUI::Model::FileToText {

const ReaderEntry& fileReaderTable();

}  // namespace OrvoUI::Model::FileToText
