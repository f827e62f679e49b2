# Glossary import: parsing the largest inputs the import sheet accepts, which
# it parses again on every change of the text.
orvo_bench(glossary_bench ${CMAKE_CURRENT_LIST_DIR}/glossary/GlossaryImportBench.cpp)
target_link_libraries(glossary_bench PRIVATE OrvoUI_Model)
