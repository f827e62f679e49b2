# Translation coordinator: the cost of asking again about lines it already
# knows, which the transcript views do on every change.
orvo_bench(coordinator_bench ${CMAKE_CURRENT_LIST_DIR}/coordinator/TranslationCoordinatorBench.cpp)
target_link_libraries(coordinator_bench PRIVATE OrvoUI_Model OrvoRuntime)
