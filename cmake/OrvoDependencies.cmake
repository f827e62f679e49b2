# Imported targets for the Debian packages the modules use, found once here so
# modules only name them. Heavy ones (torch, Qt) are found by the modules that
# need them.
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(SYSTEMD IMPORTED_TARGET libsystemd)
