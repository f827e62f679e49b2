#pragma once
// The app's look for the export PDFs: its bundled faces, installed when a
// GUI application runs, and the light appearance of the speaker palette.

#include "OrvoUI/Model/Export/MeetingExportLook.h"

namespace OrvoUI::DesignSystem {

// Main thread.
Model::MeetingExportLook exportLook();

}  // namespace OrvoUI::DesignSystem
