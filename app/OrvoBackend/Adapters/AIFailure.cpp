/*
 * Sorts the errors of the service client into the kinds an AI feature shows, with one switch over
 * the error's case and no state of its own. Several cases can share a kind. The switch has no
 * default, so a compiler that warns about unhandled enumerators can point out a case added later.
 */
#include "OrvoBackend/Adapters/AIFailure.h"

namespace OrvoBackend::Adapters {

OrvoUI::Model::AIFailureKind aiFailureKind(const API::OrvoAPIError& error) {
    using Case = API::OrvoAPIError::Case;
    using Kind = OrvoUI::Model::AIFailureKind;
    switch (error.errorCase()) {
        case Case::badRequest:
            return Kind::badRequest;
        case Case::unauthorized:
        case Case::notSignedIn:
            return Kind::unauthorized;
        case Case::budgetExceeded:
            return Kind::budgetExceeded;
        case Case::forbidden:
            return Kind::forbidden;
        case Case::notFound:
            return Kind::notFound;
        case Case::conflict:
            return Kind::conflict;
        case Case::payloadTooLarge:
        case Case::requestTooLarge:
            return Kind::payloadTooLarge;
        case Case::rateLimited:
            return Kind::rateLimited;
        case Case::invalidModelOutput:
            return Kind::invalidModelOutput;
        case Case::providerError:
            return Kind::providerError;
        case Case::providerTimeout:
            return Kind::providerTimeout;
        case Case::serviceUnavailable:
            return Kind::serviceUnavailable;
        case Case::internalError:
        case Case::unexpected:
        case Case::invalidResponse:
        case Case::transport:
            return Kind::internalError;
        case Case::offline:
            return Kind::offline;
        case Case::timedOut:
            return Kind::timedOut;
        // These leave the switch and end as `unknown`. `aiServiceError` answers `aiDisabled` and
        // `emptyTranscript` itself before it asks for a kind, so by that route only `cancelled`
        // gets here.
        case Case::aiDisabled:
        case Case::emptyTranscript:
        case Case::cancelled:
            break;
    }
    return Kind::unknown;
}

}  // namespace OrvoBackend::Adapters
