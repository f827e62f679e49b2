# The real app on a library of 10,000 meetings: each main screen's switch
# and opening a meeting, to settled content, beside an empty Qt Quick
# window's figures. Needs a display (xvfb-run).
find_package(Qt6 REQUIRED COMPONENTS Quick Test)
orvo_bench(screen_switch_bench ${CMAKE_CURRENT_LIST_DIR}/screens/ScreenSwitchBench.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/store/SyntheticLibrary.cpp)
target_link_libraries(screen_switch_bench PRIVATE Orvo OrvoStore Qt6::Quick Qt6::Test)
target_include_directories(screen_switch_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/store)
