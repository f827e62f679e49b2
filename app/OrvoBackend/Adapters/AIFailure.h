#pragma once
// The failure kind an AI feature shows for an error of the service client.

#include "OrvoBackend/API/APIError.h"
#include "OrvoUI/Model/AIServiceError.h"

namespace OrvoBackend::Adapters {

OrvoUI::Model::AIFailureKind aiFailureKind(const API::OrvoAPIError& error);

}  // namespace OrvoBackend::Adapters
