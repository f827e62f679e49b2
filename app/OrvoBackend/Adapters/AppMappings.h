#pragma once
// The backend's results and errors as the app's records: citations, answers,
// live and written summary sections, drafts, and the errors the screens
// show. Pure conversions; none can fail.

#include "OrvoBackend/API/APIError.h"
#include "OrvoBackend/Adapters/AskAnswer.h"
#include "OrvoBackend/Adapters/GeneratedSummary.h"
#include "OrvoBackend/Adapters/LiveSummaryUpdater.h"
#include "OrvoBackend/Auth/AuthError.h"
#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/LiveSummary.h"
#include "OrvoUI/Model/Services/Answer.h"
#include "OrvoUI/Model/Services/SummarizerRecords.h"
#include "OrvoUI/Model/Summary.h"

#include <vector>

namespace OrvoBackend::Adapters {

// Never with a label.
OrvoUI::Model::Citation uiCitation(const ResolvedCitation& citation);
OrvoUI::Model::Answer uiAnswer(const AskAnswer& answer);
OrvoUI::Model::Icon uiIcon(OutlineSectionKind kind);
// One section per outline section, also when empty; items without a
// citation are left out.
std::vector<OrvoUI::Model::LiveSummarySection> uiSections(
    const LiveSummaryUpdater::Snapshot& snapshot);
// The titled lists with their lead lines, then "Action items" when any.
std::vector<OrvoUI::Model::SummarySection> uiSections(const GeneratedSummary& summary);
OrvoUI::Model::SummaryDraft uiDraft(const GeneratedSummary& summary);

OrvoUI::Model::AIServiceError aiServiceError(const API::OrvoAPIError& error);
OrvoUI::Model::SignInFailure signInFailure(const Auth::AuthError& error);

}  // namespace OrvoBackend::Adapters
