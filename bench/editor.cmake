# The summary editor: one keystroke in a long summary, from the key to the
# Markdown written back (restyle, serialise, safety check).
find_package(Qt6 REQUIRED COMPONENTS Quick Test)
orvo_bench(editor_bench ${CMAKE_CURRENT_LIST_DIR}/editor/SummaryEditorBench.cpp)
target_link_libraries(editor_bench PRIVATE OrvoUI_Screens OrvoUI_Testing Qt6::Quick Qt6::Test)
