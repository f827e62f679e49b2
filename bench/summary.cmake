# Summary rich text: render and serialize of long summaries; serialize runs on
# every keystroke of the editor.
orvo_bench(summary_bench ${CMAKE_CURRENT_LIST_DIR}/summary/SummaryRichTextBench.cpp)
target_link_libraries(summary_bench PRIVATE OrvoUI_Model)
