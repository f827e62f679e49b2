/*
 * Walks two images pixel by pixel and returns the differing part of the whole; alpha is left out.
 */
#include "OrvoUI/Testing/ImageDifference.h"

#include <QColor>
#include <QImage>

#include <cstdlib>

namespace OrvoUI::Testing {

double differingShare(const QImage& actual, const QImage& expected, int tolerance) {
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QColor a = actual.pixelColor(x, y);
            const QColor e = expected.pixelColor(x, y);
            // One channel past the tolerance is enough, and a pixel counts once. At 24, a
            // difference of exactly 24 still passes.
            if (std::abs(a.red() - e.red()) > tolerance ||
                std::abs(a.green() - e.green()) > tolerance ||
                std::abs(a.blue() - e.blue()) > tolerance)
                ++differing;
        }
    }
    return static_cast<double>(differing) / (actual.width() * actual.height());
}

}  // namespace OrvoUI::Testing
