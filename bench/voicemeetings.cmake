# Word and diarization error rates of the installed speech models on the
# test meetings that scripts/make-voice-meetings makes from neural voices.
add_executable(voicemeetings_bench ${CMAKE_CURRENT_LIST_DIR}/voicemeetings/VoiceMeetingsBench.cpp)
target_link_libraries(voicemeetings_bench PRIVATE OrvoEvaluation ZadidiRIR fmt::fmt)
