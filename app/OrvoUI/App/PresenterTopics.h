#pragma once
// What a presenter's source read the model and its services through before
// the topic table's connections moved to PresenterTopics.cpp.

#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/AgentSession.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TranslationCoordinator.h"
