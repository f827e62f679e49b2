orvo_bench(speechenhancement_bench ${CMAKE_CURRENT_LIST_DIR}/speechenhancement/SpeechEnhancerBench.cpp)
target_link_libraries(speechenhancement_bench PRIVATE SpeechEnhancement torch)
# The synthetic checkpoint writer lives with the module's tests.
target_include_directories(speechenhancement_bench PRIVATE ${CMAKE_SOURCE_DIR}/speech/SpeechEnhancement/tests)
