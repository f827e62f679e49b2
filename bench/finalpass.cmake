# The final speaker pass per hour of audio, with a fake window analyser and a
# fake block diarizer, so the figures are the pipeline's own cost.
orvo_bench(finalpass_bench ${CMAKE_CURRENT_LIST_DIR}/finalpass/FinalPassBench.cpp)
target_link_libraries(finalpass_bench PRIVATE OrvoPipeline)
target_include_directories(finalpass_bench PRIVATE ${CMAKE_SOURCE_DIR}/kit/OrvoPipeline/tests)
