import QtQuick
import Orvo.App
import Orvo.Screens
import Orvo.Sheets
import Orvo.Surfaces

// The app's one routing table: which view the root view shows for each
// screen and sheet, the gate, the settings and onboarding content, the
// consent card and the sidebar's outline. A screen or sheet that is not
// listed yet is an empty area carrying its identifier. To add one, put a
// Component under its name (`RootRules.screenName` / `sheetName`): a screen
// may declare `property screen screen` to follow its meeting, tab or person;
// a sheet declares `required property sheetKind sheet`, its payload.
RootRoutes {
    id: routes

    screens: ({
        "meetings": routes.meetings,
        "detail": routes.detail,
        "search": routes.search,
        "people": routes.people,
        "templates": routes.templates,
        "templateEditor": routes.templateEditor,
        "home": routes.home,
        "actions": routes.actionItems,
        "live": routes.live,
        "glossary": routes.glossary,
        "ask": routes.ask
    })
    sheets: ({
        "newFolder": routes.folderName,
        "renameFolder": routes.folderName,
        "newRecordingFolder": routes.folderName,
        "deleteFolder": routes.deleteFolder,
        "palette": routes.palette,
        "signIn": routes.signIn,
        "export": routes.exportSheet,
        "deleteMeeting": routes.deleteMeeting,
        "deleteAudio": routes.deleteAudio,
        "glossaryTerm": routes.glossaryTerm,
        "glossaryImport": routes.glossaryImport,
        "endOfMeeting": routes.endOfMeeting
    })
    gate: Component {
        SignInGateView {}
    }
    consentCard: Component {
        AIAccessConfirmation {}
    }
    meetingsSection: Component {
        SidebarMeetingsSection {}
    }
    foldersSection: Component {
        SidebarFoldersSection {}
    }

    property Component meetings: Component {
        MeetingsScreen {}
    }

    property Component search: Component {
        SearchScreen {}
    }

    property Component people: Component {
        PeopleScreen {
            id: peopleScreen
            property screen screen
            personID: peopleScreen.screen && peopleScreen.screen.personID !== ""
                ? peopleScreen.screen.personID : "me"
        }
    }

    property Component templates: Component {
        TemplatesScreen {}
    }

    property Component templateEditor: Component {
        TemplateEditorScreen {}
    }

    property Component detail: Component {
        MeetingDetailScreen {
            id: detailScreen
            property screen screen
            meetingID: detailScreen.screen ? detailScreen.screen.meetingID : ""
            tab: detailScreen.screen ? detailScreen.screen.tab : AppEnums.DetailTab.Summary
            summaryTab: Component {
                DetailSummaryTab {}
            }
            actionsTab: Component {
                DetailActionsTab {}
            }
            infoTab: Component {
                DetailInfoTab {}
            }
            transcriptTab: Component {
                DetailTranscriptTab {}
            }
            chatTab: Component {
                DetailChatTab {}
            }
        }
    }

    property Component folderName: Component {
        FolderNameSheet {
            id: sheetView
            required property sheetKind sheet
            // Bindings run before the host hands the payload in.
            kind: sheetView.sheet ? sheetView.sheet.kind : AppEnums.Sheet.NewFolder
            targetID: sheetView.sheet ? sheetView.sheet.id : ""
        }
    }
    property Component deleteFolder: Component {
        DeleteFolderAlert {
            id: alert
            required property sheetKind sheet
            folderID: alert.sheet ? alert.sheet.id : ""
        }
    }
    property Component palette: Component {
        CommandPalette {
            required property sheetKind sheet
        }
    }
    property Component signIn: Component {
        SignInSheet {
            required property sheetKind sheet
        }
    }

    property Component home: Component {
        HomeScreen {}
    }

    property Component exportSheet: Component {
        ExportSheet {
            required property sheetKind sheet
        }
    }

    property Component deleteMeeting: Component {
        DeleteMeetingAlert {
            id: meetingAlert
            required property sheetKind sheet
            meetingID: meetingAlert.sheet ? meetingAlert.sheet.id : ""
        }
    }
    property Component deleteAudio: Component {
        DeleteAudioAlert {
            id: audioAlert
            required property sheetKind sheet
            meetingID: audioAlert.sheet ? audioAlert.sheet.id : ""
        }
    }
    property Component actionItems: Component {
        ActionItemsScreen {}
    }

    property Component live: Component {
        LiveScreen {
            sourceMenu: Component {
                LiveSourceMenu {}
            }
            contextMenu: Component {
                LiveContextMenu {}
            }
            translationMenu: Component {
                LiveTranslationMenu {}
            }
            transcriptColumn: Component {
                LiveTranscriptColumn {}
            }
        }
    }

    settings: Component {
        SettingsView {}
    }
    onboarding: routes.onboardingScreen

    property Component glossary: Component {
        GlossaryScreen {}
    }

    property Component glossaryTerm: Component {
        GlossaryTermSheet {
            id: termSheet
            required property sheetKind sheet
            editing: termSheet.sheet ? termSheet.sheet.hasID : false
            editingTerm: termSheet.sheet ? termSheet.sheet.id : ""
        }
    }

    property Component glossaryImport: Component {
        GlossaryImportSheet {
            required property sheetKind sheet
        }
    }

    property Component endOfMeeting: Component {
        EndOfMeetingSheet {
            id: endSheet
            required property sheetKind sheet
            step: endSheet.sheet ? endSheet.sheet.step : 1
        }
    }

    property Component onboardingScreen: Component {
        OnboardingScreen {}
    }

    // In agent mode the screen shows the agent panel.
    property Component ask: Component {
        AskScreen {
            agentPanel: Component {
                AgentPanel {}
            }
        }
    }
}
