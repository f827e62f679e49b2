#pragma once
// How far a render is from its reference image, for the render tests that
// compare against images in the sources.

class QImage;

namespace OrvoUI::Testing {

// The share of pixels (0 ... 1) whose red, green or blue differs by more
// than `tolerance`, the most a font's antialiasing moves between runs.
// Both images must be of one size.
double differingShare(const QImage& actual, const QImage& expected, int tolerance = 24);

}  // namespace OrvoUI::Testing
