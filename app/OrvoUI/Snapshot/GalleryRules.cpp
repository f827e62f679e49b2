/*
 * Turns design tokens, type styles and demo records into the strings, lists and maps a QML page
 * can read. The free functions do the formatting; the static GalleryRules methods check an index
 * coming from QML, pick the item and hand it on. Demo records go out as QVariantMap entries whose
 * keys are the names the page reads, so a renamed key must change on both sides. No state is kept
 * between calls.
 */
#include "OrvoUI/Snapshot/GalleryRules.h"

#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/DesignSystem/TypeStyles.h"
#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/SampleData/SampleData.h"
#include "OrvoUI/Model/SampleData/SampleDataLive.h"

#include "RawValue/RawValue.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

namespace OrvoUI::Snapshot {

namespace {

// Both the cap on the bars and the divisor of their positions, so changing it moves the spacing
// too.
constexpr std::size_t waveformBars = 80;

int channelByte(double channel) {
    // lround rounds halves away from zero: 0.5 gives 128.
    return static_cast<int>(std::lround(std::clamp(channel, 0.0, 1.0) * 255));
}

// The switch has no default; regular breaks out to the shared return, which also gives a value
// outside the enum a result.
int weightNumber(DesignSystem::FontWeight weight) {
    switch (weight) {
        case DesignSystem::FontWeight::bold:
            return 700;
        case DesignSystem::FontWeight::semibold:
            return 600;
        case DesignSystem::FontWeight::medium:
            return 500;
        case DesignSystem::FontWeight::regular:
            break;
    }
    return 400;
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

std::string swatchLabel(const DesignSystem::RGBA& color) {
    char text[32];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", channelByte(color.r), channelByte(color.g),
                  channelByte(color.b));
    std::string label = text;
    // An opaque colour gets no suffix; an alpha of 0.4 adds " · 40%". Unlike the channels, alpha
    // is not clamped.
    if (color.a < 1) {
        std::snprintf(text, sizeof text, " · %.0f%%", color.a * 100);
        label += text;
    }
    return label;
}

std::string styleLabel(DesignSystem::TypeStyle style) {
    const auto points = static_cast<int>(std::trunc(DesignSystem::size(style)));
    return std::string(platform::rawValue(style)) + " · " + std::to_string(points) + "/" +
           std::to_string(weightNumber(DesignSystem::weight(style)));
}

std::vector<Model::WaveBar> galleryWaveform(const std::vector<Model::WaveBar>& bars) {
    // The smaller count keeps the end iterator inside a short or empty input.
    std::vector<Model::WaveBar> shown(
        bars.begin(),
        bars.begin() + static_cast<std::ptrdiff_t>(std::min(bars.size(), waveformBars)));
    // Overwrites the source position: bar 40 lands at 0.5 and bar 79, the last possible, at
    // 0.9875.
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i].x = static_cast<double>(i) / waveformBars;
    return shown;
}

QString GalleryRules::swatchLabel(int index, const QString& colorScheme) {
    const auto& all = DesignSystem::Tok::all();
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<std::size_t>(index) >= all.size()) return {};
    // Any text other than "dark" counts as light.
    const auto scheme = colorScheme == QStringLiteral("dark") ? DesignSystem::ColorScheme::dark
                                                              : DesignSystem::ColorScheme::light;
    const auto& color = DesignSystem::Tok::color(all[static_cast<std::size_t>(index)].token);
    return qs(Snapshot::swatchLabel(color.rgba(scheme)));
}

QString GalleryRules::styleLabel(int style) {
    const auto& styles = platform::allCases<DesignSystem::TypeStyle>();
    if (style < 0 || static_cast<std::size_t>(style) >= styles.size()) return {};
    return qs(Snapshot::styleLabel(styles[static_cast<std::size_t>(style)]));
}

GalleryPersonFace GalleryRules::person() {
    const auto& people = Model::SampleData::people();
    const auto first = std::find_if(people.begin(), people.end(),
                                    [](const Model::Person& p) { return !p.isMe(); });
    // With no other person in the demo list, the user stands in, so the end iterator is never
    // read.
    return GalleryPersonFace(Model::SampleData::person(first != people.end() ? first->id : "me"));
}

GalleryPersonFace GalleryRules::me() {
    return GalleryPersonFace(Model::SampleData::person("me"));
}

QVariantList GalleryRules::lines() {
    const auto& live = Model::SampleData::liveLines();
    QVariantList list;
    // Bounded by the list as well: eight live lines give indices 6 and 7, six or fewer give an
    // empty list.
    for (std::size_t i = firstLine; i < std::min(live.size(), firstLine + lineCount); ++i) {
        const Model::TranscriptLine& line = live[i];
        list.append(QVariantMap{
            {QStringLiteral("id"), qs(line.id)},
            {QStringLiteral("time"), qs(line.time)},
            {QStringLiteral("speakerID"), qs(line.speakerID)},
            {QStringLiteral("text"), qs(line.text)},
            {QStringLiteral("language"), qs(std::string(platform::rawValue(line.language)))}});
    }
    return list;
}

QVariantList GalleryRules::waveform() {
    QVariantList list;
    for (const Model::WaveBar& bar : galleryWaveform(Model::SampleData::waveform())) {
        list.append(QVariantMap{{QStringLiteral("height"), bar.height},
                                {QStringLiteral("speakerID"), qs(bar.speakerID)},
                                {QStringLiteral("x"), bar.x}});
    }
    return list;
}

QStringList GalleryRules::icons() {
    const auto& all = platform::allCases<Model::Icon>();
    QStringList names;
    for (std::size_t i = 0; i < std::min(all.size(), iconCount); ++i)
        names.append(qs(std::string(platform::rawValue(all[i]))));
    return names;
}

}  // namespace OrvoUI::Snapshot
