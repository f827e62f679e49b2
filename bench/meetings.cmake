# The meetings screen at 10,000 meetings: the flat list's first build, one
# star, move, insertion, deletion and collapse (time and items touched), also
# over the real store at 1,000 and 10,000 meetings, the p95 frame while
# flicking the list on the software renderer, and the heap beside an empty
# library, per layout.
find_package(Qt6 REQUIRED COMPONENTS Quick Test)
orvo_bench(meetings_bench ${CMAKE_CURRENT_LIST_DIR}/meetings/MeetingsScreenBench.cpp)
target_link_libraries(meetings_bench PRIVATE OrvoUI_Screens OrvoUI_App OrvoUI_Testing
                      OrvoUI_Model_ContractKit OrvoStore_UI Qt6::Quick Qt6::Test)
target_include_directories(meetings_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/store)
