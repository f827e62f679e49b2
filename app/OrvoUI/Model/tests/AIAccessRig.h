#pragma once
// What the AI access tests of the application model share: the texts the
// model shows, the session states a consent is confirmed in, and a library
// of three meetings in two workspaces over the kit's fakes.

#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model::AIAccessTesting {

using ContractKit::AppModelTesting;
using Target = AIAccessTarget;

inline const std::string offText = "AI off \u00B7 nothing more is sent";
inline const std::string staleText = "The recording changed. Review AI access again.";
inline const std::string meetingWriteText =
    "Couldn\u2019t save AI access. The meeting may have been deleted. Try again or cancel.";
inline const std::string recordingWriteText = "Couldn\u2019t save AI access. Try again or cancel.";
inline const std::string askReason =
    "Your question stays in the composer. Send it after enabling AI.";

enum class Session { idle, recording, paused, finishing };

inline const char* sessionName(Session session) {
    switch (session) {
        case Session::idle:
            return "idle";
        case Session::recording:
            return "recording";
        case Session::paused:
            return "paused";
        case Session::finishing:
            return "finishing";
    }
    return "";
}

// A library of three meetings: "m1" and "m2" in the workspace "f1", "m3"
// unfiled; the workspace "f2" is empty. AI is off everywhere.
struct AIRig {
    AppModelTesting rig;

    AIRig() {
        rig.store->addFolder(MeetingFolder{"f1", "Clients", std::nullopt, std::nullopt, 0});
        rig.store->addFolder(MeetingFolder{"f2", "Empty", std::nullopt, std::nullopt, 1});
        addMeeting("m1", "Planning", "f1");
        addMeeting("m2", "Retro", "f1");
        addMeeting("m3", "Standup", std::nullopt);
        rig.live->setTitle("Design review");
        rig.executor.runQueued();
    }

    void addMeeting(const std::string& id, const std::string& title,
                    std::optional<std::string> folderID) {
        Meeting meeting;
        meeting.id = id;
        meeting.title = title;
        meeting.folderID = std::move(folderID);
        rig.store->addMeeting(meeting);
    }

    AppModel& model() { return *rig; }

    // As the recording's start or completion will: a new generation and a
    // "live" revision, with the session in the state asked for.
    void enter(Session session) {
        if (session == Session::idle) return;
        aiRecordingBoundary();
        rig.live->start();
        if (session == Session::paused) rig.live->pause();
        if (session == Session::finishing) {
            rig.live->stop();
            OrvoUI::Model::ContractKit::AppModelTesting::stageIsFinishing(*rig, true);
        }
    }
    void aiRecordingBoundary() {
        AppModelTesting::liveAIConsentGeneration(*rig) += 1;
        AppModelTesting::aiAccessRevisions(*rig)["live"] += 1;
    }

    // A pending request for the target, fully slid.
    std::string slidRequest(const Target& target) {
        aiAccessOf(*rig).requestAIChange(target, "");
        EXPECT_TRUE(aiAccessOf(*rig).aiAccessRequest.get().has_value());
        const std::string id = aiAccessOf(*rig).aiAccessRequest.get()
                                   ? aiAccessOf(*rig).aiAccessRequest.get()->id
                                   : "";
        aiAccessOf(*rig).updateAIConsentSlide(1.0);
        return id;
    }
    std::string toast() { return toastsOf(*rig).toast().value_or("<none>"); }
};

inline std::vector<std::string> aiMeetingIDs(const std::vector<Meeting>& meetings) {
    std::vector<std::string> ids;
    for (const auto& meeting : meetings) ids.push_back(meeting.id);
    return ids;
}

}  // namespace OrvoUI::Model::AIAccessTesting
