#pragma once
// How far a picture of the UI is from the scene it should show: the rule the
// snapshot references are held to, and the real window to its scenes. Only
// Qt's image classes are needed, so small helper programs can use it too.

#include <QImage>
#include <QRect>

#include <cstdlib>
#include <vector>

namespace OrvoUI::Testing {

// A pixel differs when its red, green or blue moves by more than this; a
// picture matches while at most this share of its pixels differ.
inline constexpr int sceneChannelTolerance = 2;
inline constexpr double sceneDifferingShareAllowed = 0.001;

struct SceneDifference {
    double share = 0;  // of the pixels compared, those that differ
    // The expected picture dimmed, its differing pixels red and the masked
    // ones blue.
    QImage diff;
    bool matches() const { return share <= sceneDifferingShareAllowed; }
};

// Both pictures of one size; the rectangles, in their pixels, are left out.
inline SceneDifference sceneDifference(const QImage& actual, const QImage& expected,
                                       const std::vector<QRect>& masks = {}) {
    const QImage drawn = actual.convertToFormat(QImage::Format_RGB32);
    SceneDifference result{0, expected.convertToFormat(QImage::Format_RGB32)};
    QImage& diff = result.diff;
    long compared = 0;
    long differing = 0;
    for (int y = 0; y < diff.height(); ++y) {
        for (int x = 0; x < diff.width(); ++x) {
            bool masked = false;
            for (const QRect& mask : masks) masked = masked || mask.contains(x, y);
            if (masked) {
                diff.setPixel(x, y, qRgb(0, 0, 160));
                continue;
            }
            ++compared;
            const QRgb a = drawn.pixel(x, y);
            const QRgb e = diff.pixel(x, y);
            const bool differs = std::abs(qRed(a) - qRed(e)) > sceneChannelTolerance ||
                                 std::abs(qGreen(a) - qGreen(e)) > sceneChannelTolerance ||
                                 std::abs(qBlue(a) - qBlue(e)) > sceneChannelTolerance;
            if (differs) ++differing;
            diff.setPixel(
                x, y, differs ? qRgb(255, 0, 0) : qRgb(qRed(e) / 3, qGreen(e) / 3, qBlue(e) / 3));
        }
    }
    result.share = compared > 0 ? static_cast<double>(differing) / compared : 0;
    return result;
}

}  // namespace OrvoUI::Testing
