# Model bundle installer: the length, digest and signature checks of a
# 1 GiB archive, timed, with the growth of anonymous memory they cause.
orvo_bench(modelbundle_bench ${CMAKE_CURRENT_LIST_DIR}/modelbundle/VerifyBench.cpp)
target_link_libraries(modelbundle_bench PRIVATE Orvo Crypto PkgConfig::SODIUM)
