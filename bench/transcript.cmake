# The transcript's paragraph list: a 5,000-line, three-speaker transcript
# through the paragraph model and a ListView of paragraph views, offscreen
# on the software renderer.
find_package(Qt6 REQUIRED COMPONENTS Gui Qml Quick)
orvo_bench(transcript_bench ${CMAKE_CURRENT_LIST_DIR}/transcript/TranscriptListBench.cpp)
target_link_libraries(transcript_bench PRIVATE OrvoUI_App OrvoUI_DesignSystem
                      OrvoUI_DesignSystemplugin Qt6::Gui Qt6::Qml Qt6::Quick)
