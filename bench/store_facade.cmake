# The observable store's deletion, search and transcript beside the same
# calls on the library alone.
orvo_bench(store_facade_bench ${CMAKE_CURRENT_LIST_DIR}/store/FacadeBench.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/store/SyntheticLibrary.cpp)
target_link_libraries(store_facade_bench PRIVATE OrvoStore_UI)
target_include_directories(store_facade_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/store)
