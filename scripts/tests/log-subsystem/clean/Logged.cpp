// The keyring's service name is the one exempt use.
static constexpr const char* appService = "orvoapp.macos.oidc";
static const platform::Logger logger("orvoapp.linux", "capture");
