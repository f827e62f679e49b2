# A stored meeting's transcript find at 6,000 lines: each key typed into the
# find field, to its drawn frame, and the rows each key touches, on the
# software renderer.
find_package(Qt6 REQUIRED COMPONENTS Quick QuickControls2 Test)
orvo_bench(transcript_find_bench ${CMAKE_CURRENT_LIST_DIR}/transcriptfind/TranscriptFindBench.cpp)
target_link_libraries(transcript_find_bench PRIVATE OrvoUI_Screens OrvoUI_App OrvoUI_Testing
                      OrvoUI_Model_ContractKit Qt6::Quick Qt6::QuickControls2 Qt6::Test)
