#pragma once
// What the running app keeps resident beyond what it uses. Two holders the
// app's own data does not explain: the scene graph's texture atlas, which
// Qt Quick sizes from the window (the main window's size rounded up to
// powers of two, 8 MB that the software GL driver keeps in full) while the
// app puts only small images in it; and the pages the start-up freed, which
// the allocator keeps for reuse in the middle of its heaps, where they stay
// resident until it is told to give them back.

namespace Orvo::ResidentMemory {

// The atlas's side in pixels: a page of the app's small images. Images
// larger than half of it get textures of their own, as larger ones do
// anyway; a full page starts another.
inline constexpr int atlasSide = 512;

// Before the application object: sizes the atlas, unless the environment
// sizes it already (QSG_ATLAS_WIDTH, QSG_ATLAS_HEIGHT).
void sizeTextureAtlas();

// Hands the free pages of every heap back to the system: once the start's
// reading is over, when nothing is being built. Costs a walk of the heaps,
// a few milliseconds.
void releaseFreedPages();

}  // namespace Orvo::ResidentMemory
