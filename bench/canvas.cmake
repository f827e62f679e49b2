# The summary's document canvas: inline translation rows relaid after a
# one-character edit of a long summary, beside a rebuild for a new translation.
find_package(Qt6 REQUIRED COMPONENTS Quick Test)
orvo_bench(canvas_bench ${CMAKE_CURRENT_LIST_DIR}/canvas/InlineTranslationBench.cpp)
target_link_libraries(canvas_bench PRIVATE OrvoUI_Screens OrvoUI_Testing Qt6::Quick Qt6::Test)
