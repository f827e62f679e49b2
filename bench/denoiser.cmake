orvo_bench(denoiser_bench ${CMAKE_CURRENT_LIST_DIR}/denoiser/DenoiserBench.cpp)
target_link_libraries(denoiser_bench PRIVATE OrvoPipeline)
target_include_directories(denoiser_bench PRIVATE ${CMAKE_SOURCE_DIR}/kit/OrvoPipeline/tests)
