orvo_bench(translation_bench ${CMAKE_CURRENT_LIST_DIR}/translation/M2M100Bench.cpp)
target_link_libraries(translation_bench PRIVATE OrvoTranslation MLXCommon)
target_precompile_headers(translation_bench PRIVATE <ATen/ATen.h>)
