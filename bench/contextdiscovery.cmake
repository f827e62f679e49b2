# Folder discovery for meeting context: walking and ranking a folder at the
# entry limit, beside a bare recursive listing of the same tree.
orvo_bench(contextdiscovery_bench ${CMAKE_CURRENT_LIST_DIR}/contextdiscovery/ContextDiscoveryBench.cpp)
target_link_libraries(contextdiscovery_bench PRIVATE OrvoUI_Model_LinkedFileReaders TestSupport)
