#pragma once
// Tells the app when a drive was mounted or unmounted (plugged in, pulled
// out, a share come or gone), as the kernel's mount table says, on the main
// thread's event loop: nothing wakes between changes.

#include <functional>

class QObject;

namespace Orvo {

// Calls `changed` on the main thread after each change of the mount table,
// for as long as `owner` lives. False when the table cannot be watched
// (logged) or there is no application whose event loop would hear it;
// nothing is called then.
bool watchDrives(QObject& owner, std::function<void()> changed);

}  // namespace Orvo
