#include "Orvo/DriveWatch.h"

#include "Files/Files.h"
#include "Files/MountTable.h"
#include "Log/Log.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <memory>
#include <utility>

namespace Orvo {

bool watchDrives(QObject& owner, std::function<void()> changed) {
    // Without the application's event loop nothing would hear the table.
    if (!QCoreApplication::instance()) return false;
    std::shared_ptr<platform::files::MountTableWatch> table;
    try {
        table = std::make_shared<platform::files::MountTableWatch>();
    } catch (const platform::files::FileError& error) {
        platform::appLogger("app").error("drives are not watched: {}",
                                         platform::pub(std::string(error.what())));
        return false;
    }
    // The table's change is a priority event, which Qt calls an exception.
    auto* notifier = new QSocketNotifier(table->fd(), QSocketNotifier::Exception, &owner);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [table, changed = std::move(changed)] { changed(); });
    return true;
}

}  // namespace Orvo
