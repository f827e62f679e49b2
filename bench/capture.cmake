# The live session's own cost over a scripted hour of meeting: pipeline
# events, the ticker and the summary loop, with no models.
orvo_bench(capture_session_bench ${CMAKE_CURRENT_LIST_DIR}/capture/SessionReplayBench.cpp)
target_link_libraries(capture_session_bench PRIVATE OrvoCapture OrvoStore_UI)
