#pragma once
// The meeting library's observable topics, apart from the library's
// interface so that the application model can name them without its header
// (MeetingStore.h).

namespace OrvoUI::Model {

// What a change of the library concerns; the per-meeting queries share
// `meetingData`.
enum class MeetingStoreTopic {
    meetings,
    people,
    directory,
    actionItems,
    glossary,
    templates,
    knowledge,
    folders,
    meetingData,  // the revision every per-meeting query reads
    // Another day began (midnight, or the wall clock was set to another
    // day): the date texts that say "Today" or "Yesterday" were made again,
    // and whatever else depends on today is to be read again.
    today,
};

}  // namespace OrvoUI::Model
