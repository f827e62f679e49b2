orvo_bench(mlxcommon_bench ${CMAKE_CURRENT_LIST_DIR}/mlxcommon/QuantizedMatmulBench.cpp)
target_link_libraries(mlxcommon_bench PRIVATE MLXCommon)
