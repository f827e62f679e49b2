# File-to-text reader: recognising the text of one 2,000-pixel page against
# decoding and rendering the same page alone, and the text of a 40-page PDF.
find_package(Qt6 REQUIRED COMPONENTS Gui)
orvo_bench(filetotext_bench ${CMAKE_CURRENT_LIST_DIR}/filetotext/FileToTextBench.cpp)
target_link_libraries(filetotext_bench PRIVATE OrvoUI_Model_LinkedFileReaders Qt6::Gui Pdf Ocr TestSupport)
