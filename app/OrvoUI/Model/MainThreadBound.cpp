/*
 * Both forms compare the calling thread with the owner recorded at construction and leave the
 * reaction to the runtime.
 */
#include "OrvoUI/Model/MainThreadBound.h"

#include "OrvoRuntime/MainExecutor.h"

namespace OrvoUI::Model {

void MainThreadBound::assertMainThread(OrvoRuntime::CallSite where) const {
    OrvoRuntime::checkMainThread(isOnOwnerThread(), where);
}

void MainThreadBound::assertMainThread(const char* what) const {
    OrvoRuntime::checkMainThread(isOnOwnerThread(), what);
}

}  // namespace OrvoUI::Model
