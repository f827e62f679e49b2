#include "OrvoCapture/MicrophoneAccess.h"

#include "PulseAudio/PrivateSoundServer.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <pulse/def.h>
#include <pulse/error.h>

namespace OrvoCapture {
namespace {

using OrvoUI::Model::MicrophonePermission;
using platform::pulse::PrivateSoundServer;

// The microphone named is the one a recording takes: the default input,
// or the microphone that stands in for a default that is a monitor.
TEST(SoundServerMicrophone, TheMicrophoneARecordingTakesIsGrantedWithItsDescription) {
    PrivateSoundServer server({
        "module-null-sink sink_name=mic_sink",
        "module-remap-source source_name=mic master=mic_sink.monitor "
        "source_properties='device.description=\"Desk Microphone\"'",
        "module-remap-source source_name=headset master=mic_sink.monitor "
        "source_properties='device.description=\"Headset Microphone\"'",
    });
    struct Case {
        const char* defaultSource;
        const char* named;
    };
    const Case cases[] = {
        {"headset", "Headset Microphone"},
        {"mic", "Desk Microphone"},
        {"mic_sink.monitor", "Desk Microphone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultSource);
        ASSERT_EQ(server.run({"pactl", "set-default-source", c.defaultSource}), 0);
        SoundServerMicrophone microphone(server.server());
        EXPECT_EQ(microphone.current(), (MicrophoneFacts{MicrophonePermission::granted, c.named}));
        EXPECT_TRUE(microphone.requestAccess());
    }
}

TEST(SoundServerMicrophone, NoInputSourceOrNoServerIsUndecided) {
    // Only a sink: the default source is its monitor, which hears what is
    // played and is no microphone.
    PrivateSoundServer server({"module-null-sink sink_name=call_sink"});
    ASSERT_EQ(server.run({"pactl", "set-default-source", "call_sink.monitor"}), 0);
    SoundServerMicrophone monitorOnly(server.server());
    EXPECT_EQ(monitorOnly.current(), MicrophoneFacts{});
    EXPECT_TRUE(monitorOnly.requestAccess());

    platform::testing::TemporaryFolder folder("orvo-microphone");
    SoundServerMicrophone noServer("unix:" + (folder.path() / "native").string());
    // Without a server the reason comes along, for the user to hear why
    // nothing changes; a server that answers gives none.
    const MicrophoneFacts none = noServer.current();
    EXPECT_EQ(none.permission, MicrophonePermission::notDetermined);
    EXPECT_EQ(none.inputDeviceName, std::nullopt);
    ASSERT_TRUE(none.soundServerProblem.has_value());
    EXPECT_FALSE(none.soundServerProblem->empty());
    // Undecided is not refused: the recording tries and reports its device.
    EXPECT_TRUE(noServer.requestAccess());
}

TEST(SoundServerMicrophone, OnlyARefusedClientIsDenied) {
    struct Case {
        int code;
        MicrophonePermission permission;
    };
    const Case cases[] = {
        {PA_ERR_ACCESS, MicrophonePermission::denied},
        {PA_ERR_AUTHKEY, MicrophonePermission::denied},
        {PA_ERR_CONNECTIONREFUSED, MicrophonePermission::notDetermined},
        {PA_ERR_NOENTITY, MicrophonePermission::notDetermined},
        {PA_ERR_TIMEOUT, MicrophonePermission::notDetermined},
        {0, MicrophonePermission::notDetermined},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(permissionAfterFailure(c.code), c.permission) << pa_strerror(c.code);
    }
}

}  // namespace
}  // namespace OrvoCapture
