orvo_bench(platform_bench ${CMAKE_CURRENT_LIST_DIR}/platform/PlatformBench.cpp)
target_link_libraries(platform_bench PRIVATE Channel Text Crypto)
orvo_bench(seek_bench ${CMAKE_CURRENT_LIST_DIR}/platform/SeekBench.cpp)
target_link_libraries(seek_bench PRIVATE Media)
