#pragma once
// The rules behind the speaker editing of a transcript's headers, on plain
// values: what a speaker key allows its header, the merge targets its menu
// offers, the texts of a same-voice hint, the drag a header starts and the
// drops it takes, and where the rename popover goes beside its header.

#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/SpeakerOverrides.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;

namespace OrvoUI::App::SpeakerEditing {

// What the header of a key's turn takes part in.
struct Allowance {
    bool drop = false;    // takes dragged lines and speakers
    bool drag = false;    // can be dragged onto another header
    bool merge = false;   // its menu has "Merge into"
    bool rename = false;  // its menu has "Rename…"
    bool menu = false;    // a menu opens at all: it has one of the two

    bool operator==(const Allowance&) const = default;
};
Allowance allowance(std::string_view key);

// The choices other than `key`, in their order.
std::vector<Model::SpeakerChoice> mergeChoices(const std::vector<Model::SpeakerChoice>& choices,
                                               std::string_view key);

// The people the rename popover offers for `key`: the store's, in its
// order, without the user and without the person of `key`.
std::vector<Model::Person> savedPeople(const std::vector<Model::Person>& people,
                                       std::string_view key);
// "1 line", else the count and " lines" (0 and 2 alike).
std::string lineCountText(std::int64_t count);

// The similarity in per cent, halves away from zero; 0 for a value that is
// no finite number, which no hint carries.
std::int64_t similarityPercent(double similarity);
std::string hintTitle(const std::string& dropName, const std::string& keepName);
std::string hintDetail(double similarity);

// The box the popover is kept inside of, and its distance from the edges
// and from the header.
inline constexpr double popoverWidth = 300;
inline constexpr double popoverHeight = 360;
inline constexpr double popoverMargin = 8;
inline constexpr double popoverGap = 4;
// The popover's top-left in the layer: at the header's left edge just below
// it, pulled inside the layer's right and bottom edges, never nearer than
// the margin to its left and top.
QPointF popoverOrigin(QSizeF layer, QRectF header);

// The one type a header's drag offers: the speaker's drag text sealed with
// this process's token. Nothing else, plain text included.
std::unique_ptr<QMimeData> speakerDragData(const std::string& key);
// The private types a header takes, in the order they are read.
const QStringList& dropTypes();
// The first drag text of a drop, given each offered drop type's bytes;
// none unless it is of this process and of one of the drop types.
std::optional<QString> droppedText(const QVariantMap& data);

}  // namespace OrvoUI::App::SpeakerEditing
