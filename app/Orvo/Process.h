#pragma once
// The orvo program's entry: the process's arguments, standard output and
// error, Qt application objects and the app itself around runEntry.

#include "Orvo/Entry.h"

namespace Orvo {

// Runs the entry on the process's arguments. Renderers left unset get the
// program's own: a GUI application object for the render modes and the app
// with its main window for the application mode.
int runProcess(int argc, char** argv, EntryRenderers renderers = {});

// The app: one application and one QML engine showing the main window,
// placed for UI tests when the options ask for it.
int runApplication(int& argc, char** argv, const LaunchOptions& options);

}  // namespace Orvo
