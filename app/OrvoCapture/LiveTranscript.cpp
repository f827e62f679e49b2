/*
 * Keeps the lines of a running transcription. accept() takes each new or revised line, filters it,
 * removes echoes and stores it in domain by id, with order holding the ids as they are shown;
 * sessionLines() and transcript() read the two back. An id removed for its language, as an echo or
 * as background goes into droppedLineIDs, and accept() refuses it from then on. A removal must
 * clear the id from domain, order and the per-line tables together.
 */
#include "OrvoCapture/LiveTranscript.h"

#include "OrvoCapture/LineMapping.h"
#include "OrvoPipeline/SpeakerMatcher.h"
#include "OrvoUI/Model/ClockText.h"
#include "OrvoUI/Model/SpeakerKeys.h"

#include <algorithm>
#include <cmath>

namespace OrvoCapture {

using OrvoDomain::SpeakerLabel;
using OrvoDomain::Track;

// A NaN or infinite start becomes 0, because casting it to an integer is undefined; 75.9 is cut to
// 75.
std::string lineTimeText(double start) {
    const double whole = std::isfinite(start) ? std::trunc(start) : 0;
    return OrvoUI::Model::formatClock(static_cast<std::int64_t>(whole));
}

std::optional<OrvoDomain::TranscriptLine> LiveTranscript::withoutStrayScripts(
    const OrvoDomain::TranscriptLine& line,
    const std::set<OrvoUI::Model::SpokenLanguage>& allowed) {
    // A line the verdict rejects comes back unchanged: admit() then drops it if it is new, while a
    // known line takes it as its text. Only a stripping that yields nothing gives no line.
    if (!LanguageFilter::verdict(line.text, allowed).keep) return line;
    const auto stripped = LanguageFilter::strippingStrayScripts(line.text, allowed);
    if (!stripped) return std::nullopt;
    if (*stripped == line.text) return line;
    OrvoDomain::TranscriptLine cleaned = line;
    cleaned.text = *stripped;
    return cleaned;
}

LiveTranscript::Admission LiveTranscript::accept(
    const OrvoDomain::TranscriptLine& incoming,
    const std::set<OrvoUI::Model::SpokenLanguage>& allowed) {
    Admission admission;
    if (droppedLineIDs.count(incoming.id)) {
        admission.ignored = true;
        return admission;
    }
    const auto stored = domain.find(incoming.id);
    admission.isNew = stored == domain.end();

    // A revision that lost its speaker must not undo one already settled.
    if (!admission.isNew && incoming.speaker.kind() == SpeakerLabel::Kind::unknown &&
        !incoming.roomSpeaker && !incoming.speakerId) {
        const auto& old = stored->second;
        if (old.speaker.kind() != SpeakerLabel::Kind::unknown || old.speakerId) {
            // The whole revision is dropped, any new text with it.
            admission.ignored = true;
            return admission;
        }
    }

    OrvoDomain::TranscriptLine chosen = incoming;
    if (admission.isNew) {
        const auto cleaned = withoutStrayScripts(incoming, allowed);
        if (!cleaned) {
            droppedLineIDs.insert(incoming.id);
            ++filteredLineCount;
            return admission;
        }
        if (!admit(*cleaned, allowed, admission)) return admission;
        chosen = *cleaned;
        admission.admitted = true;
    } else if (incoming.text != stored->second.text) {
        // A known line is never filtered out again; only its stray scripts go.
        if (auto cleaned = withoutStrayScripts(incoming, allowed)) chosen = std::move(*cleaned);
    }

    // Stored before insertInOrder, which looks the start time up in domain. A revision replaces
    // the line but keeps its place in order.
    domain[chosen.id] = chosen;
    if (admission.isNew) insertInOrder(chosen.id);
    return admission;
}

bool LiveTranscript::admit(const OrvoDomain::TranscriptLine& line,
                           const std::set<OrvoUI::Model::SpokenLanguage>& allowed,
                           Admission& admission) {
    const auto verdict = LanguageFilter::verdict(line.text, allowed);
    if (!verdict.keep) {
        droppedLineIDs.insert(line.id);
        ++filteredLineCount;
        return false;
    }
    std::vector<OrvoDomain::TranscriptLine> candidates;
    // Only the last echoCandidates lines are compared: with 100 lines and a window of 20 this
    // starts at 80. The test avoids unsigned wrap-around when there are fewer.
    const std::size_t from = order.size() > echoCandidates ? order.size() - echoCandidates : 0;
    for (std::size_t i = from; i < order.size(); ++i) {
        if (auto found = domain.find(order[i]); found != domain.end())
            candidates.push_back(found->second);
    }
    if (const auto match = echo.match(line, candidates)) {
        admission.echoDetected = true;
        // A line of the me track is itself taken as the echo; otherwise the stored match goes and
        // this line stays, whichever arrived first.
        if (line.track == Track::me) {
            droppedLineIDs.insert(line.id);
            ++echoLineCount;
            return false;
        }
        removeEcho(match->id);
        admission.removedEcho = match->id;
    }
    lineLanguages[line.id] = verdict.tag;
    return true;
}

void LiveTranscript::removeEcho(const std::string& echoID) {
    droppedLineIDs.insert(echoID);
    ++echoLineCount;
    domain.erase(echoID);
    lineLanguages.erase(echoID);
    std::erase(order, echoID);
    seenLineIDs.erase(echoID);
    withheldLineIDs.erase(echoID);
}

void LiveTranscript::insertInOrder(const std::string& id) {
    const double start = domain.at(id).span.start;
    // Strictly later, so a line with an equal start goes after those already there: 4 inserted
    // into 1, 4, 9 lands before 9.
    const auto later = std::find_if(order.begin(), order.end(), [&](const std::string& other) {
        const auto found = domain.find(other);
        const double otherStart = found == domain.end() ? 0 : found->second.span.start;
        return otherStart > start;
    });
    order.insert(later, id);
}

// Ids repeated or already dropped are skipped, so a, a, b with b dropped before counts one. Ids
// with no stored line are still marked, which keeps them out should they arrive later.
std::vector<std::string> LiveTranscript::dropBackground(const std::vector<std::string>& ids) {
    std::vector<std::string> fresh;
    for (const auto& id : ids) {
        if (!droppedLineIDs.count(id) && std::find(fresh.begin(), fresh.end(), id) == fresh.end())
            fresh.push_back(id);
    }
    // Gathered before the loop below, which clears seenLineIDs; the answer is the ids
    // sessionLines() has already given out.
    std::vector<std::string> shown;
    for (const auto& id : fresh) {
        if (seenLineIDs.count(id)) shown.push_back(id);
    }
    for (const auto& id : fresh) {
        droppedLineIDs.insert(id);
        domain.erase(id);
        lineLanguages.erase(id);
        seenLineIDs.erase(id);
        withheldLineIDs.erase(id);
        std::erase(order, id);
    }
    backgroundLineCount += static_cast<std::int64_t>(fresh.size());
    return shown;
}

std::string LiveTranscript::provisionalKey(Track track, const OrvoDomain::TimeSpan& span) const {
    if (unifiedRun) {
        // In a unified run only the others track can get a number here, and only when labels has
        // one for the matched speaker; otherwise the key stays pending.
        if (track != Track::others) return CaptureSpeaker::pending();
        const auto label = OrvoPipeline::SpeakerMatcher::speaker(span, diarization, 0.2);
        if (label.isSpeaker()) {
            if (const auto number = labels.number(label.number()))
                return OrvoUI::Model::SpeakerKeys::speaker(*number);
        }
        return CaptureSpeaker::pending();
    }
    if (track == Track::me) return CaptureSpeaker::me();
    return CaptureSpeaker::id(OrvoPipeline::SpeakerMatcher::speaker(span, diarization, 0.2));
}

std::string LiveTranscript::speakerKey(const OrvoDomain::TranscriptLine& line, double newest) {
    if (!unifiedRun) return CaptureSpeaker::id(line);
    if (auto key = labels.key(line)) return *key;
    // With pendingSeconds at 10, a line ending at 40 is pending until newest passes 50, then
    // unknown. That is not final: labels is asked first on each call, so a key found later
    // replaces it.
    if (pipelineDone || newest - line.span.end > pendingSeconds) return CaptureSpeaker::unknown();
    return CaptureSpeaker::pending();
}

std::vector<OrvoUI::Model::TranscriptLine> LiveTranscript::sessionLines(
    const OrvoUI::Model::SpeakerOverrides& overrides, bool aiEnabled) {
    double newest = 0;
    if (unifiedRun) {
        for (const auto& [id, line] : domain) newest = std::max(newest, line.span.end);
    }
    std::vector<OrvoUI::Model::TranscriptLine> lines;
    for (const auto& id : order) {
        const auto found = domain.find(id);
        if (found == domain.end()) continue;
        const auto& source = found->second;
        const auto uid = unifiedRun ? source.speakerId : std::nullopt;
        OrvoUI::Model::TranscriptLine line;
        line.id = source.id;
        line.time = lineTimeText(source.span.start);
        line.speakerID = overrides.speaker(source.id, speakerKey(source, newest), uid);
        line.text = LineText::sanitize(source.text);
        if (const auto language = lineLanguages.find(id); language != lineLanguages.end()) {
            line.language = language->second;
        } else {
            line.language = LanguageFilter::tag(LanguageDetector::detect(line.text));
        }
        line.startSeconds = source.span.start;
        line.endSeconds = source.span.end;
        line.source =
            source.track == Track::me ? OrvoUI::Model::Track::me : OrvoUI::Model::Track::others;
        line.speakerUID = uid;
        lines.push_back(std::move(line));
    }
    for (const auto& line : lines) {
        // Decided once, when a line is first given out: with AI off it is withheld, and later
        // calls with another setting leave that as it is.
        if (seenLineIDs.insert(line.id).second && !aiEnabled) withheldLineIDs.insert(line.id);
    }
    return lines;
}

// Gives the stored lines as they are, without the sanitizing or speaker overrides of
// sessionLines().
std::vector<OrvoDomain::TranscriptLine> LiveTranscript::transcript() const {
    std::vector<OrvoDomain::TranscriptLine> lines;
    for (const auto& id : order) {
        if (auto found = domain.find(id); found != domain.end()) lines.push_back(found->second);
    }
    return lines;
}

}  // namespace OrvoCapture
