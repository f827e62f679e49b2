orvo_bench(zadidirir_bench ${CMAKE_CURRENT_LIST_DIR}/zadidirir/SileroChunkBench.cpp)
target_link_libraries(zadidirir_bench PRIVATE ZadidiRIR torch)
