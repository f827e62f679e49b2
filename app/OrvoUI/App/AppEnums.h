#pragma once
// The model's enumerations as QML reads them: one QML namespace, AppEnums,
// whose enums are scoped (AppEnums.Screen.Detail). Each case is at the
// model's position and its key is the model's raw value with a capital first
// letter, and after an underscore, instead of it ("templateEditor" is
// TemplateEditor, "ai_prompt" AiPrompt; the width classes use their labels,
// XS to XL), which the tests check against the raw-value tables; so
// converting is a cast.

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <type_traits>

namespace OrvoUI::App::AppEnums {
Q_NAMESPACE
QML_NAMED_ELEMENT(AppEnums)
Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")

enum class Screen {
    Home,
    Live,
    Meetings,
    Detail,
    Search,
    Ask,
    Actions,
    People,
    Templates,
    TemplateEditor,
    Glossary,
    Onboarding,
    Settings
};
Q_ENUM_NS(Screen)
enum class DetailTab { Summary, Transcript, Actions, Chat, Info };
Q_ENUM_NS(DetailTab)
enum class NavSection { Home, Live, Meetings, Actions, Ask, Templates, Glossary, People, Search };
Q_ENUM_NS(NavSection)
enum class Sheet {
    EndOfMeeting,
    NewFolder,
    RenameFolder,
    DeleteFolder,
    GlossaryTerm,
    Export,
    DeleteAudio,
    DeleteMeeting,
    Palette,
    NewRecordingFolder,
    SignIn,
    GlossaryImport
};
Q_ENUM_NS(Sheet)
enum class OverlayMode { Compact, Standard, Ask };
Q_ENUM_NS(OverlayMode)
enum class SettingsTab {
    General,
    Audio,
    Transcription,
    Translation,
    Ai,
    Privacy,
    Storage,
    Models,
    Shortcuts,
    Advanced,
    Updates,
    About,
    Appearance,
    Integrations
};
Q_ENUM_NS(SettingsTab)
enum class ActionView { List, Board };
Q_ENUM_NS(ActionView)
// Keyed by the case names, since the raw values are the texts shown.
enum class ActionStatus { Todo, InProgress, Done };
Q_ENUM_NS(ActionStatus)
enum class MeetingsLayout { List, Cards, Compact };
Q_ENUM_NS(MeetingsLayout)
enum class AskMode { Ask, Agent };
Q_ENUM_NS(AskMode)
enum class CatchUpPrompt { Miss, Sum, Person, Oq, Draft };
Q_ENUM_NS(CatchUpPrompt)
enum class SizeClass { XS, S, M, L, XL };
Q_ENUM_NS(SizeClass)
enum class SidebarMode { Full, Rail, Hidden };
Q_ENUM_NS(SidebarMode)
enum class Panel { Sidebar, LiveInspector, TranscriptInspector, AskSources };
Q_ENUM_NS(Panel)
enum class ScrollEdge { Top, Bottom };
Q_ENUM_NS(ScrollEdge)
enum class SearchDateRange { Any, Today, Week, Month, Quarter };
Q_ENUM_NS(SearchDateRange)
enum class Track { Me, Others };
Q_ENUM_NS(Track)
enum class SpokenLanguage { Vi, En, Zh, Ja, Ko, Fr, De, Es, Th, Ru };
Q_ENUM_NS(SpokenLanguage)
enum class NoiseFilter { Off, Deepfilternet, Rnnoise };
Q_ENUM_NS(NoiseFilter)
enum class SpeakerEngine { Unified, Hybrid };
Q_ENUM_NS(SpeakerEngine)
// Its values are the model's, the days kept (0 for ever).
enum class AudioRetention { Week = 7, Month = 30, Quarter = 90, Forever = 0 };
Q_ENUM_NS(AudioRetention)
enum class AccountState { Unknown, SignedOut, SigningIn, SignedIn };
Q_ENUM_NS(AccountState)
// What covers the main window: None for the window shell, else the gate's
// screen.
enum class AccountGate { None, Checking, SignIn };
Q_ENUM_NS(AccountGate)
// The first-run speech model setup's step, in the model's case order.
enum class ModelSetup { Idle, Starting, Downloading, Finishing, Failed };
Q_ENUM_NS(ModelSetup)
// The on-device translation engine's state, in the model's case order.
enum class TranslationEngine {
    NotLoaded,
    Loading,
    Ready,
    NeedsDownload,
    Downloading,
    Unavailable,
    Failed
};
Q_ENUM_NS(TranslationEngine)
enum class ModelMemoryBudget { Auto, Gb2, Gb3, Gb4, Gb6, Gb8, Unlimited };
Q_ENUM_NS(ModelMemoryBudget)
enum class WebSummaryLayout { Brief, Report, Dashboard, Free };
Q_ENUM_NS(WebSummaryLayout)
enum class SummaryStyle { Text, Web };
Q_ENUM_NS(SummaryStyle)
enum class SummaryViewMode { Overview, Document };
Q_ENUM_NS(SummaryViewMode)
// Usage analytics' own vocabulary, whose raw values are wire texts.
enum class SearchScope { Meeting, Global };
Q_ENUM_NS(SearchScope)
enum class ExportDestination { File, Clipboard, ShareSheet };
Q_ENUM_NS(ExportDestination)
enum class SignInTrigger { Onboarding, Settings, AiPrompt, Gate };
Q_ENUM_NS(SignInTrigger)
enum class RecordingTrigger { Manual, Shortcut, Calendar, Overlay };
Q_ENUM_NS(RecordingTrigger)
// Whether a recording may start, in the model's case order.
enum class StartAvailability { Now, WhenReady, Blocked };
Q_ENUM_NS(StartAvailability)

}  // namespace OrvoUI::App::AppEnums

namespace OrvoUI::App {

// Between a model enumeration and its QML twin, case by position.
template <class To, class From>
requires std::is_enum_v<To> && std::is_enum_v<From>
constexpr To convertEnum(From value) {
    return static_cast<To>(static_cast<int>(value));
}

}  // namespace OrvoUI::App
