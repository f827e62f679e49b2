// A logger under the macOS subsystem beside the keyring's service name.
static const platform::Logger logger("orvoapp.macos", "capture");
static constexpr const char* appService = "orvoapp.macos.oidc";
