#pragma once
// The design-system gallery's own rules and sample values: the value label
// under each colour swatch, the label beside each type style, and the demo
// data the page draws (a person, the user, three live lines, the waveform,
// the first icons). Plain functions, and the GalleryRules singleton through
// which the page reads them; nothing here reads a model or a service.

#include "OrvoUI/DesignSystem/ColorMath.h"
#include "OrvoUI/DesignSystem/TypeStyle.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/WaveBar.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstddef>
#include <string>
#include <vector>

namespace OrvoUI::Snapshot {

// "#rrggbb" of the channels clamped to 0...1, times 255, rounded half away
// from zero; a translucent colour adds " · N%" of its alpha.
std::string swatchLabel(const DesignSystem::RGBA& color);
// "name · size/weight": the size with its fraction dropped, the weight 700,
// 600, 500 or 400.
std::string styleLabel(DesignSystem::TypeStyle style);
// The first 80 bars (all of fewer), bar i placed at i / 80 with its height
// and speaker kept, so a short waveform keeps the long one's spacing.
std::vector<Model::WaveBar> galleryWaveform(const std::vector<Model::WaveBar>& bars);

// A demo person as the gallery draws it: `slot` its colour slot.
class GalleryPersonFace {
    Q_GADGET
    QML_VALUE_TYPE(galleryPerson)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString initials READ initials CONSTANT)
    Q_PROPERTY(int slot READ slot CONSTANT)

  public:
    GalleryPersonFace() = default;
    explicit GalleryPersonFace(Model::Person value) : value_(std::move(value)) {}

    QString id() const { return QString::fromStdString(value_.id); }
    QString name() const { return QString::fromStdString(value_.name); }
    QString initials() const { return QString::fromStdString(value_.initials); }
    int slot() const { return static_cast<int>(value_.slot); }

  private:
    Model::Person value_;
};

class GalleryRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The first demo person who is not the user, and the user.
    Q_PROPERTY(OrvoUI::Snapshot::GalleryPersonFace person READ person CONSTANT)
    Q_PROPERTY(OrvoUI::Snapshot::GalleryPersonFace me READ me CONSTANT)
    // The seventh, eighth and ninth demo live lines as TranscriptLine
    // objects.
    Q_PROPERTY(QVariantList lines READ lines CONSTANT)
    // The first demo waveform bars as WaveBar objects, spaced 1/80 apart.
    Q_PROPERTY(QVariantList waveform READ waveform CONSTANT)
    // Raw names of the first icons, in their order.
    Q_PROPERTY(QStringList icons READ icons CONSTANT)

  public:
    static constexpr std::size_t iconCount = 24;
    static constexpr std::size_t firstLine = 6;
    static constexpr std::size_t lineCount = 3;

    using QObject::QObject;

    // The label of the gallery's swatch `index` (Tok.all order) in the
    // scheme "light" or "dark"; empty outside the list.
    Q_INVOKABLE static QString swatchLabel(int index, const QString& colorScheme);
    // The label of a Type style (Type.LargeTitle ...); empty for none.
    Q_INVOKABLE static QString styleLabel(int style);

    static GalleryPersonFace person();
    static GalleryPersonFace me();
    static QVariantList lines();
    static QVariantList waveform();
    static QStringList icons();
};

}  // namespace OrvoUI::Snapshot
