#include "OrvoBackend/Auth/KeychainTokenStore.h"

// The macOS design calls this the Dock; here it is the system tray.
const int bytes = 1'600'000'000;
const char quote = '"';
const char* service = "orvoapp.macos.oidc";
const char* pane = "Privacy_Microphone";
const char* scene = R"(Text { text: "a fixture: macOS" })";
const char* keys = "Ctrl+Shift+K";
