#include "Orvo/ResidentMemory.h"

#include <QByteArray>
#include <QtGlobal>

#include <malloc.h>

namespace Orvo::ResidentMemory {

void sizeTextureAtlas() {
    const QByteArray side = QByteArray::number(atlasSide);
    for (const char* name : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"})
        if (!qEnvironmentVariableIsSet(name)) qputenv(name, side);
}

void releaseFreedPages() {
    ::malloc_trim(0);
}

}  // namespace Orvo::ResidentMemory
