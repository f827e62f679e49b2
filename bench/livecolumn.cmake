# The live transcript column at 5,000 live lines: its load in the running app,
# the rows one appended line touches and the p95 frame while flicking, on
# the software renderer.
find_package(Qt6 REQUIRED COMPONENTS Quick QuickControls2 Test)
orvo_bench(livecolumn_bench ${CMAKE_CURRENT_LIST_DIR}/livecolumn/LiveColumnBench.cpp)
target_link_libraries(livecolumn_bench PRIVATE OrvoUI_Screens OrvoUI_App OrvoUI_Testing
                      OrvoUI_Model_ContractKit Qt6::Quick Qt6::QuickControls2 Qt6::Test)
