orvo_bench(speechenhancement_bench ${CMAKE_CURRENT_LIST_DIR}/speechenhancement/SpeechEnhancerBench.cpp)
target_link_libraries(speechenhancement_bench PRIVATE SpeechEnhancement torch)
# The synthetic checkpoint writer lives with the module's tests.
target_include_directories(speechenhancement_bench PRIVATE ${CMAKE_SOURCE_DIR}/speech/SpeechEnhancement/tests)

orvo_bench(ambrelechocanceller_bench ${CMAKE_CURRENT_LIST_DIR}/speechenhancement/AmbrelEchoCancellerBench.cpp)
target_link_libraries(ambrelechocanceller_bench PRIVATE SpeechEnhancement AmbrelAECFrontend TestSupport)
# The archive writer and the echo scene live with the modules' tests.
target_include_directories(ambrelechocanceller_bench PRIVATE
  ${CMAKE_SOURCE_DIR}/speech/SpeechEnhancement/tests ${CMAKE_SOURCE_DIR}/speech/AmbrelAECFrontend/tests)
