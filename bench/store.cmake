# Meeting library: write and read throughput, search and question-excerpt
# latency over a large library, and the observable store above it.
if(NOT TARGET PkgConfig::SQLITE3)
  pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
endif()
orvo_bench(store_bench ${CMAKE_CURRENT_LIST_DIR}/store/StoreBench.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/store/SyntheticLibrary.cpp)
# Plain SQLite on the same file is the anchor of the store's own figures.
target_link_libraries(store_bench PRIVATE OrvoStore PkgConfig::SQLITE3)
target_include_directories(store_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/store)

orvo_bench(store_search_bench ${CMAKE_CURRENT_LIST_DIR}/store/SearchBench.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/store/AnchorWorkload.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/store/SyntheticLibrary.cpp)
target_link_libraries(store_search_bench PRIVATE OrvoStore)
target_include_directories(store_search_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/store)

orvo_bench(store_operations_bench ${CMAKE_CURRENT_LIST_DIR}/store/OperationsBench.cpp
                                  ${CMAKE_CURRENT_LIST_DIR}/store/SyntheticLibrary.cpp)
target_link_libraries(store_operations_bench PRIVATE OrvoStore)
target_include_directories(store_operations_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/store)

orvo_bench(store_waveform_bench ${CMAKE_CURRENT_LIST_DIR}/store/WaveformBench.cpp)
target_link_libraries(store_waveform_bench PRIVATE OrvoStore Media)

orvo_bench(store_observable_bench ${CMAKE_CURRENT_LIST_DIR}/store/ObservableBench.cpp
                                  ${CMAKE_CURRENT_LIST_DIR}/store/SyntheticLibrary.cpp)
target_link_libraries(store_observable_bench PRIVATE OrvoStore_UI)
target_include_directories(store_observable_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/store)

orvo_bench(store_live_bench ${CMAKE_CURRENT_LIST_DIR}/store/LiveRecordingBench.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/store/SyntheticLibrary.cpp)
target_link_libraries(store_live_bench PRIVATE OrvoStore_UI)
target_include_directories(store_live_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/store)

# Launch-time recovery at 1,000 and 10,000 finished meetings.
orvo_bench(store_recovery_bench ${CMAKE_CURRENT_LIST_DIR}/store/RecoveryBench.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/store/SyntheticLibrary.cpp)
target_link_libraries(store_recovery_bench PRIVATE OrvoStore_UI)
target_include_directories(store_recovery_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/store)

# The sidebar's manual order on the application model over the observable
# store, beside the workspace filter alone.
orvo_bench(store_sidebar_bench ${CMAKE_CURRENT_LIST_DIR}/store/SidebarOrderBench.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/store/SyntheticLibrary.cpp)
target_link_libraries(store_sidebar_bench PRIVATE OrvoStore_UI OrvoUI_Model OrvoUI_Model_ContractKit)
target_include_directories(store_sidebar_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/store)

# Looking a line or paragraph up across the library on the application model,
# beside one transcript read.
orvo_bench(store_translation_lookup_bench ${CMAKE_CURRENT_LIST_DIR}/store/TranslationLookupBench.cpp
                                          ${CMAKE_CURRENT_LIST_DIR}/store/SyntheticLibrary.cpp)
target_link_libraries(store_translation_lookup_bench PRIVATE OrvoStore_UI OrvoUI_Model OrvoUI_Model_ContractKit)
target_include_directories(store_translation_lookup_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/store)

# One keystroke on the search screen's model at 10,000 meetings, beside the
# store's own search of the same keystrokes.
orvo_bench(store_search_screen_bench ${CMAKE_CURRENT_LIST_DIR}/store/SearchScreenBench.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/store/SyntheticLibrary.cpp)
target_link_libraries(store_search_screen_bench PRIVATE OrvoStore_UI OrvoUI_Screens OrvoUI_Model
                      OrvoUI_Model_ContractKit)
target_include_directories(store_search_screen_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/store)

# A glossary import of 2,000 new terms into 20,011 stored ones on the
# application model over the observable store, and its undo.
orvo_bench(store_glossary_bench ${CMAKE_CURRENT_LIST_DIR}/store/GlossaryEditBench.cpp)
target_link_libraries(store_glossary_bench PRIVATE OrvoStore_UI OrvoUI_Model OrvoUI_Model_ContractKit)
target_include_directories(store_glossary_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/store)
