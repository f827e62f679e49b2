#pragma once
// The main executor of the views of one QML engine. Kit views that wait
// (a row's delete sequence) wait on it rather than on QML timers, so tests
// move their time with a ManualMainExecutor. The process attaches its
// executor to the engine before loading the window; the test harness
// attaches its own.

#include "OrvoRuntime/MainExecutor.h"

class QObject;
class QQmlEngine;

namespace OrvoUI::DesignSystem {

// The executor must outlive the engine's views.
void attachViewExecutor(QQmlEngine& engine, OrvoRuntime::MainExecutor& executor);
// The executor of the engine that made `object`; null outside an engine or
// when none was attached.
OrvoRuntime::MainExecutor* viewExecutor(const QObject* object);

}  // namespace OrvoUI::DesignSystem
