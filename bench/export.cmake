# Meeting export: the PDF and the Markdown of a 5,000-line meeting, with the
# PDF's page count (goals: PDF within 1 s, Markdown within 50 ms).
find_package(Qt6 REQUIRED COMPONENTS Gui)
orvo_bench(export_bench ${CMAKE_CURRENT_LIST_DIR}/export/MeetingExportBench.cpp)
target_link_libraries(export_bench PRIVATE OrvoUI_Model_PDF OrvoUI_DesignSystem OrvoUI_Model_ContractKit Pdf Qt6::Gui)
