# Kit indicators: a frame of a 2,000-bar waveform with a moving playhead in
# the software renderer, the painted bar item beside a Repeater of
# rectangles.
find_package(Qt6 REQUIRED COMPONENTS Gui Qml Quick)
orvo_bench(indicators_bench ${CMAKE_CURRENT_LIST_DIR}/indicators/WaveformBench.cpp)
target_link_libraries(indicators_bench PRIVATE OrvoUI_DesignSystem OrvoUI_DesignSystemplugin
                      Qt6::Gui Qt6::Qml Qt6::Quick)
