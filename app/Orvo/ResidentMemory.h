#pragma once
// What the running app keeps resident beyond what it uses. Three holders the
// app's own data does not explain: the scene graph's texture atlas, which
// Qt Quick sizes from the window (the main window's size rounded up to
// powers of two, 8 MB that the software GL driver keeps in full) while the
// app puts only small images in it; the pages the start-up freed, which
// the allocator keeps for reuse in the middle of its heaps, where they stay
// resident until it is told to give them back; and the allocator's heaps
// themselves, one more for each thread that meets the others busy, up to
// eight per core, each with partly used pages of its own.

namespace Orvo::ResidentMemory {

// The atlas's side in pixels: a page of the app's small images. Images
// larger than half of it get textures of their own, as larger ones do
// anyway; a full page starts another.
inline constexpr int atlasSide = 512;

// Before the application object: sizes the atlas, unless the environment
// sizes it already (QSG_ATLAS_WIDTH, QSG_ATLAS_HEIGHT).
void sizeTextureAtlas();

// The heaps the threads share. Unbounded, the start's threads (the QML
// loader, the render thread and its rasterizers, the library's reader, the
// GL driver's) made a heap each, two dozen and more, and a 10,000-meeting
// library's records spread over them. Two were too few: the QML loader then
// shared a heap with the main thread while both built the first frame, and
// each waited on the other's allocations, 5-12 ms of the first frame. Eight
// give the start's busy threads a heap each; threads made later share them.
// The memory at rest is the same with two and with eight.
inline constexpr int heapCount = 8;

// Before the first thread: limits the heaps to heapCount, unless the
// environment sets the number (MALLOC_ARENA_MAX, or GLIBC_TUNABLES).
void limitHeaps();

// Hands the free pages of every heap back to the system: once the start's
// reading is over, when nothing is being built. Costs a walk of the heaps,
// a few milliseconds.
void releaseFreedPages();

}  // namespace Orvo::ResidentMemory
