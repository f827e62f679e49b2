/*
 * Bounds the process's memory through Qt Quick's environment variables and glibc's malloc calls,
 * leaving settings already in the environment alone.
 */
#include "Orvo/ResidentMemory.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QtGlobal>

#include <malloc.h>

namespace Orvo::ResidentMemory {

void sizeTextureAtlas() {
    const QByteArray side = QByteArray::number(atlasSide);
    // Each side is checked alone: with only the width set, the height still becomes 512.
    for (const char* name : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"})
        if (!qEnvironmentVariableIsSet(name)) qputenv(name, side);
}

void limitHeaps() {
    if (qEnvironmentVariableIsSet("MALLOC_ARENA_MAX") ||
        qEnvironmentVariable("GLIBC_TUNABLES").contains(QLatin1String("arena_max")))
        return;
    ::mallopt(M_ARENA_MAX, heapCount);
}

void releaseFreedPages() {
    ::malloc_trim(0);
}

}  // namespace Orvo::ResidentMemory
