#pragma once

#include "editor/VirtualKeys.h"

#include <Qt>

// The command keys: which command a key runs and whether the editor still sees
// the key afterwards.

enum class TCommand {
    None,
    // plain keys
    GoToEnd,
    ShowHelpCard,
    ExpandQuickText,
    FindAgain,
    InsertTimeStamp,
    ShowRecentFiles,
    CheckSpelling,
    ToggleTypewriter,
    ToggleFocusMode,
    // Ctrl keys
    SelectAllText,
    ToggleInfoBar,
    CopySelection,
    SaveDocumentAs,
    ChangeFileFormat,
    ShowFindDialog,
    ShowNotes,
    ShowStatistics,
    ChooseLanguage,
    NewDocument,
    OpenDocument,
    ShowSettingsDialog,
    ExitApp,
    ShowReplaceDialog,
    SaveDocument,
    EditAlarm,
    EditTarget,
    PasteReformatted,
    CutSelection,
    RedoEdit,
    UndoEdit,
    EditPartialBase, // with Partial 1..4
    // Shift keys
    ToggleLiveSpelling,
    ShowContextMenu,
    // Alt keys
    MinimizeApp,
    InsertQuickText, // with Prefix
};

struct TKeyDecision {
    TCommand Command = TCommand::None;
    int Partial = 0;      // EditPartialBase: 1..4
    char16_t Prefix = 0;  // InsertQuickText: the character whose code is the key
    bool Swallow = false; // the editor does not see the key
};

// key and modifiers as the event reports them; ctrlDown and shiftDown as the
// keyboard holds them now.
TKeyDecision DecideCommandKey(int key, Qt::KeyboardModifiers modifiers, bool ctrlDown,
                              bool shiftDown);
