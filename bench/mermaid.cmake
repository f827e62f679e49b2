# Mermaid diagrams: cold and warm time to draw a 20-node flowchart with the
# embedded library in the renderer's hidden web view. Needs a display
# (xvfb-run build/<preset>/bench/mermaid_bench).
find_package(Qt6 REQUIRED COMPONENTS Widgets WebEngineWidgets)
orvo_bench(mermaid_bench ${CMAKE_CURRENT_LIST_DIR}/mermaid/MermaidBench.cpp)
target_link_libraries(mermaid_bench PRIVATE OrvoUI_Screens_WebEngineParts OrvoUI_Screens OrvoRuntime
                      Qt6::Widgets Qt6::WebEngineWidgets)
