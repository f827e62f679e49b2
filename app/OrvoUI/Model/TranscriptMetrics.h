#pragma once
// The sizes of a transcript layout: the time column (the gutter), the text
// and time label sizes, and whether times show, with the four layouts the
// screens use. The column keeps its width also when no time is shown. Also
// the time text a line shows beside it. Plain values, in points.

#include "OrvoUI/Model/GlossaryTerm.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {

struct TranscriptMetrics {
    double gutter;
    double fontSize;
    double timeSize;
    // The box at the top of the line the time label is centred in, so that
    // it stands level with the first line of text.
    double timeLineHeight;
    bool showsTime;

    static const TranscriptMetrics standard;
    static const TranscriptMetrics compact;
    static const TranscriptMetrics caption;
    static const TranscriptMetrics sample;

    // Where a finished line's time label starts in its column: 12 in a
    // column of 60 or more, 10 in a narrower one, 0 with no times.
    double timeInset() const;

    // Where a time label `width` points wide is drawn in the column, and the
    // scale of its type. A label past the first hour ("03:59:53") is wider
    // than the inset leaves room for: it moves towards the edge, clear of
    // the marker bar there, and only then is drawn smaller, so that it never
    // runs into the line's text.
    // `room` is the width left to it before the text. `inset` is where it
    // starts when it fits; by default `timeInset()`.
    struct TimeLabelFit {
        double x = 0;
        double scale = 1;
        double room = 0;
        bool operator==(const TimeLabelFit&) const = default;
    };
    TimeLabelFit fitTimeLabel(double width, std::optional<double> inset = std::nullopt) const;

    // These sizes with the time column made wide enough for a transcript
    // whose widest time label is `widest` points, where a minutes label
    // ("12:34") is `minutes`: the column grows by what the widest label has
    // over a minutes one (and by the inset's step, should it pass 60),
    // rounded up to a whole point, so that hours keep the gap before the
    // text that minutes have. Never narrower; unchanged when no times show.
    TranscriptMetrics fittingTimes(double widest, double minutes) const;

    bool operator==(const TranscriptMetrics&) const = default;
};

inline const TranscriptMetrics TranscriptMetrics::standard{62, 15, 11, 26, true};
inline const TranscriptMetrics TranscriptMetrics::compact{52, 13.5, 10.5, 22, true};
inline const TranscriptMetrics TranscriptMetrics::caption{14, 19, 11, 26, false};
inline const TranscriptMetrics TranscriptMetrics::sample{52, 14, 10.5, 24, true};

// The time shown and spoken beside a line: its `time` without a leading
// "00:", so the first hour reads as minutes and seconds ("12:34") and a
// later time keeps its hours ("01:02:05"). `shortTime` would drop them.
std::string lineTimeText(const TranscriptLine& line);

// The longest of the times `lines` show beside them (lineTimeText), the
// widest in a monospaced face; "" for no lines.
std::string widestLineTimeText(const std::vector<TranscriptLine>& lines);

// The hover tips of a window, term → tip: every glossary term with a
// definition, under its term as a line's brackets write it.
std::map<std::string, std::string, std::less<>> glossaryTipsOf(
    const std::vector<GlossaryTerm>& glossary);

}  // namespace OrvoUI::Model
