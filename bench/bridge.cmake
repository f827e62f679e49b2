# The bridge's list models: filling a long transcript, one live line, a
# scattered edit, and what a row costs.
orvo_bench(bridge_bench ${CMAKE_CURRENT_LIST_DIR}/bridge/BridgeListBench.cpp)
target_link_libraries(bridge_bench PRIVATE OrvoUI_App)
