#pragma once
// Where the export sheet asks for a file to write: it proposes a name and
// one file type, and the answer comes back later to the sheet's model as a
// path or a cancel. The real one is the desktop's file dialog in save mode;
// tests hand the model a fake that records what it was asked.

#include <QString>

namespace OrvoUI::Sheets {

class SaveDialog {
  public:
    virtual ~SaveDialog() = default;
    // `nameFilter` is one file type as a name filter ("Markdown (*.md)").
    virtual void open(const QString& fileName, const QString& nameFilter) = 0;
};

}  // namespace OrvoUI::Sheets
