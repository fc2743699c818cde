#pragma once

#include <Qt>

// The command keys: which command a key runs and whether the editor still sees
// the key afterwards. Keys are the virtual-key numbers of the key tables
// (letters 65..90, digits 48..57, F1 112, ...).

namespace VK {
enum : int {
    Back = 8,
    Return = 13,
    Escape = 27,
    Prior = 33,
    Next = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Insert = 45,
    Delete = 46,
    F1 = 112,
    F2 = 113,
    F3 = 114,
    F4 = 115,
    F5 = 116,
    F6 = 117,
    F7 = 118,
};
}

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
