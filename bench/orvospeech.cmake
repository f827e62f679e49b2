orvo_bench(orvospeech_denoiser_bench ${CMAKE_CURRENT_LIST_DIR}/orvospeech/StreamingDenoiserBench.cpp)
target_link_libraries(orvospeech_denoiser_bench PRIVATE OrvoSpeech SpeechEnhancement torch)
# The synthetic checkpoint writer lives with the enhancer's tests.
target_include_directories(orvospeech_denoiser_bench PRIVATE ${CMAKE_SOURCE_DIR}/speech/SpeechEnhancement/tests)
orvo_bench(orvospeech_live_minute_bench ${CMAKE_CURRENT_LIST_DIR}/orvospeech/LiveMinuteBench.cpp)
target_link_libraries(orvospeech_live_minute_bench PRIVATE OrvoSpeech ZadidiRIR Qwen3ASR torch)
