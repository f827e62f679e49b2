# The paragraph text item: a 40-line paragraph rebuilt and laid out,
# against an update of its lines' states only.
find_package(Qt6 REQUIRED COMPONENTS Gui Quick)
orvo_bench(paragraph_bench ${CMAKE_CURRENT_LIST_DIR}/paragraph/ParagraphTextBench.cpp)
target_link_libraries(paragraph_bench PRIVATE OrvoUI_DesignSystem Qt6::Gui Qt6::Quick)
