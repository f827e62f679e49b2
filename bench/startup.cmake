# The app's start-up against the built program: `orvo --version`, time to
# the first frame and resident memory at rest in sample mode, on an empty
# library and on a library of 10,000 meetings, beside an empty Qt Quick
# window's figures in the same run (and, with --baseline PROGRAM, another
# build's library figures in the same turns). Run it under a display
# (xvfb-run -a).
find_package(Qt6 REQUIRED COMPONENTS Gui Qml Quick)
add_executable(startup_yardstick ${CMAKE_CURRENT_LIST_DIR}/startup/EmptyWindowMain.cpp)
target_link_libraries(startup_yardstick PRIVATE Qt6::Gui Qt6::Qml Qt6::Quick)
add_executable(startup_bench ${CMAKE_CURRENT_LIST_DIR}/startup/StartupBench.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/store/SyntheticLibrary.cpp)
target_link_libraries(startup_bench PRIVATE OrvoStore)
target_include_directories(startup_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/store)
target_compile_definitions(startup_bench PRIVATE
  "ORVO_PROGRAM=\"$<TARGET_FILE:orvo>\"" "ORVO_YARDSTICK=\"$<TARGET_FILE:startup_yardstick>\"")
add_dependencies(startup_bench orvo startup_yardstick)
