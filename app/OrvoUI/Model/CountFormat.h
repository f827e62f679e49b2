#pragma once
// The short texts for counts, byte sizes, download progress and countdowns
// live with the platform's text functions, where the model downloader's
// messages use them too; the app knows them by their old name.

#include "Text/CountFormat.h"

namespace OrvoUI::Model {
namespace CountFormat = platform::text::CountFormat;
}  // namespace OrvoUI::Model
