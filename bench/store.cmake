# Meeting library: write and read throughput, and search and question-excerpt
# latency over a large library.
orvo_bench(store_bench ${CMAKE_CURRENT_LIST_DIR}/store/StoreBench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/store/SyntheticLibrary.cpp)
target_link_libraries(store_bench PRIVATE OrvoStore)
target_include_directories(store_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/store)

orvo_bench(store_search_bench ${CMAKE_CURRENT_LIST_DIR}/store/SearchBench.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/store/SyntheticLibrary.cpp)
target_link_libraries(store_search_bench PRIVATE OrvoStore)
target_include_directories(store_search_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/store)

orvo_bench(store_operations_bench ${CMAKE_CURRENT_LIST_DIR}/store/OperationsBench.cpp
                                  ${CMAKE_CURRENT_LIST_DIR}/store/SyntheticLibrary.cpp)
target_link_libraries(store_operations_bench PRIVATE OrvoStore)
target_include_directories(store_operations_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/store)

orvo_bench(store_waveform_bench ${CMAKE_CURRENT_LIST_DIR}/store/WaveformBench.cpp)
target_link_libraries(store_waveform_bench PRIVATE OrvoStore Media)
