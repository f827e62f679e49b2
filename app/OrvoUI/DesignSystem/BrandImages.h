#pragma once
// The brand's bitmaps: the tray icon at rest and while recording, and the
// brand mark (the windows' icon; the sign-in, onboarding and settings
// screens). Each is read once, on first use, from "Brand/<name>.png" and its
// "-2x" and "-3x" files in the module's resources, and shared for the life
// of the process. Safe from any thread: the images hold QImages, and their
// QIcons make pixmaps only when drawn.
//
// Tray hosts on Linux do not tint icons, so both tray icons come in two
// forms: dark ink for a light panel and the same with its ink turned white
// for a dark one. Whoever shows one asks again when the scheme changes.
// A panel's colour need not follow the scheme (many are dark in both), so
// the tray itself shows them edged with a halo (`trayIcon`).

#include "OrvoUI/DesignSystem/EnvironmentValues.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

namespace OrvoUI::DesignSystem {

// One picture at up to three densities, every rendition sized to the same
// points (its device pixel ratio is its pixel width over the points).
// Without renditions it draws nothing but keeps its size and label.
class BrandImage {
  public:
    BrandImage(int points, QString label, std::vector<QImage> renditions);

    QSize size() const { return QSize(points_, points_); }
    // What assistive tools read for it.
    const QString& label() const { return label_; }
    const std::vector<QImage>& renditions() const { return renditions_; }
    bool isEmpty() const { return renditions_.empty(); }
    // The renditions as one icon, which picks among them by the pixels it
    // is drawn at; a null icon when there are none.
    const QIcon& icon() const { return icon_; }
    // The rendition to draw `pixels` device pixels wide: the narrowest that
    // is at least that wide, else the widest; null when there are none.
    const QImage* renditionFor(qreal pixels) const;

  private:
    int points_;
    QString label_;
    std::vector<QImage> renditions_;
    QIcon icon_;
};

// A picture as drawn on a light and on a dark background.
struct SchemeImage {
    BrandImage light;
    BrandImage dark;

    const BrandImage& in(ColorScheme scheme) const {
        return scheme == ColorScheme::dark ? dark : light;
    }
};

namespace BrandImages {

// 18 × 18 points, "Orvo".
const SchemeImage& menuBarIcon();
// 18 × 18 points, "Orvo, recording": the dot keeps its red on both.
const SchemeImage& menuBarIconRecording();
// One of the two above; the same objects on every call.
const SchemeImage& menuBarIcon(bool recording);
// `menuBarIcon(recording)` as the tray shows it: each form edged with a
// halo of the other's ink (white round the dark ink, dark round the white),
// so that it reads on a light panel and on a dark one whatever the scheme.
// The same objects on every call.
const SchemeImage& trayIcon(bool recording);
// 64 × 64 points, "Orvo".
const BrandImage& mark();
// The windows' icon: `themed` (the icon theme's, when it has pictures) or
// else the mark drawn at each size, offering 16, 24, 32, 48, 64, 128 and
// 256 pixels in that order and named as `themed` is. The X11 window icon
// takes a picture of each size offered, in the order offered, and stops at
// the first that no longer fits its one request; a theme offers its sizes
// in its folders' order, large ones among the first, which left a single
// picture for task switchers and panels to scale. Main thread only, as
// pixmaps are.
QIcon windowIcon(const QIcon& themed);
// Begins reading the resting tray icon and the mark, which a launch shows
// with its first frame, on a thread of their own; a first use meanwhile
// waits for its reading. Once a process.
void readAhead();

// The resource folder of the shipped bitmaps.
QString resourceFolder();
// The picture `name` at `points` from "<name>.png", "<name>-2x.png" and
// "<name>-3x.png" in `folder`, in that order; a file that is missing or
// cannot be read is left out, with a debug line in the log.
BrandImage load(const QString& folder, const QString& name, int points, const QString& label);
// The same picture with its dark ink white: in premultiplied RGBA8888,
// every pixel with alpha A > 0 whose largest of red, green and blue is below
// A / 4 (integer division) becomes (A, A, A, A); brighter or coloured pixels
// and transparent ones stay. The result is premultiplied RGBA8888 at the
// source's device pixel ratio.
QImage inkToWhite(const QImage& image);
BrandImage inkToWhite(const BrandImage& image);
// The picture over a halo of `halo`: its coverage grown by `points` (in
// device pixels, `points` times the device pixel ratio) all round and
// filled with `halo`, with the picture drawn on top. Premultiplied
// RGBA8888 at the source's device pixel ratio.
QImage withHalo(const QImage& image, const QColor& halo, qreal points);
BrandImage withHalo(const BrandImage& image, const QColor& halo, qreal points);

}  // namespace BrandImages

}  // namespace OrvoUI::DesignSystem
