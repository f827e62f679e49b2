# The live translation feed: one pass over a long recording with refinement
# on, beside grouping the same lines into paragraphs alone.
orvo_bench(livetranslation_bench ${CMAKE_CURRENT_LIST_DIR}/livetranslation/LiveTranslationBench.cpp)
target_link_libraries(livetranslation_bench PRIVATE OrvoUI_Model OrvoUI_Model_ContractKit)
