#include "Orvo/SessionBusAhead.h"

#include "OrvoRuntime/BeginAhead.h"

#include <QDBusConnection>

namespace Orvo {

SessionBusAhead::SessionBusAhead() {
    // The process's shared connection: made once, whichever thread asks
    // first; the others wait for it.
    connecting_ = OrvoRuntime::beginAhead([] { QDBusConnection::sessionBus(); });
}

SessionBusAhead::~SessionBusAhead() {
    wait();
}

void SessionBusAhead::wait() {
    if (connecting_.valid()) connecting_.get();
}

}  // namespace Orvo
