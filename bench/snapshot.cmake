# Snapshot renderer: milliseconds per image at the M and XL sample sizes,
# split into the view's set-up, QML creation, the settling turns, the grab
# and the PNG encoding.
find_package(Qt6 REQUIRED COMPONENTS Gui Qml Quick)
orvo_bench(snapshot_bench ${CMAKE_CURRENT_LIST_DIR}/snapshot/SnapshotBench.cpp)
target_link_libraries(snapshot_bench PRIVATE OrvoUI_Snapshot OrvoUI_Snapshotplugin
                      OrvoUI_DesignSystem OrvoUI_DesignSystemplugin OrvoUI_Appplugin
                      OrvoUI_Screensplugin OrvoUI_Sheetsplugin OrvoUI_Surfacesplugin
                      Qt6::Gui Qt6::Qml Qt6::Quick)
