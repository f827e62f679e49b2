#include "Orvo/SessionBusAhead.h"

#include <QDBusConnection>

#include <system_error>

namespace Orvo {

SessionBusAhead::SessionBusAhead() {
    try {
        // The process's shared connection: made once, whichever thread asks
        // first; the others wait for it.
        connecting_ = std::async(std::launch::async, [] { QDBusConnection::sessionBus(); });
    } catch (const std::system_error&) {
        // No thread to spare: the first user connects it.
    }
}

SessionBusAhead::~SessionBusAhead() {
    wait();
}

void SessionBusAhead::wait() {
    if (connecting_.valid()) connecting_.get();
}

}  // namespace Orvo
