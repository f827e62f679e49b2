orvo_bench(ambrelaecfrontend_bench ${CMAKE_CURRENT_LIST_DIR}/ambrelaecfrontend/AmbrelAECFrontendBench.cpp)
target_link_libraries(ambrelaecfrontend_bench PRIVATE AmbrelAECFrontend)
# The synthetic echo scene lives with the module's tests.
target_include_directories(ambrelaecfrontend_bench PRIVATE ${CMAKE_SOURCE_DIR}/speech/AmbrelAECFrontend/tests)
