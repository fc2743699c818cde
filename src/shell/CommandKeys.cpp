/*
 * Maps a key press and its modifiers to an editor command, and decides whether the key is
 * swallowed so that it types nothing into the text. DecideCommandKey first checks Ctrl+F4 and
 * Shift+Enter. It then picks a table by the exact set of Shift, Ctrl and Alt held: PlainCommand
 * for none, CtrlCommand for Ctrl alone, and a few inline keys for Shift or Alt alone. Any other
 * mix gives no command. Last, a held Ctrl swallows every key except Backspace and navigation.
 */
#include "shell/CommandKeys.h"

namespace {
TCommand PlainCommand(int key) {
    switch (key) {
    case VirtualKey::VK_ESCAPE:
        return TCommand::GoToEnd;
    case VirtualKey::VK_F1:
        return TCommand::ShowHelpCard;
    case VirtualKey::VK_F2:
        return TCommand::ExpandQuickText;
    case VirtualKey::VK_F3:
        return TCommand::FindAgain;
    case VirtualKey::VK_F5:
        return TCommand::InsertTimeStamp;
    case VirtualKey::VK_F6:
        return TCommand::ShowRecentFiles;
    case VirtualKey::VK_F7:
        return TCommand::CheckSpelling;
    case VirtualKey::VK_F8:
        return TCommand::ToggleTypewriter;
    case VirtualKey::VK_F9:
        return TCommand::ToggleFocusMode;
    default:
        return TCommand::None;
    }
}

// Both 'C' and Insert copy. The digits 1 to 4 share one command, and DecideCommandKey turns the
// digit into Partial.
TCommand CtrlCommand(int key) {
    switch (key) {
    case 'A':
        return TCommand::SelectAllText;
    case 'B':
        return TCommand::ToggleInfoBar;
    case 'C':
    case VirtualKey::VK_INSERT:
        return TCommand::CopySelection;
    case 'D':
        return TCommand::SaveDocumentAs;
    case 'E':
        return TCommand::ChangeFileFormat;
    case 'F':
        return TCommand::ShowFindDialog;
    case 'G':
        return TCommand::FindAgain;
    case 'H':
        return TCommand::ShowNotes;
    case 'J':
        return TCommand::ExpandQuickText;
    case 'K':
        return TCommand::ShowStatistics;
    case 'L':
        return TCommand::ChooseLanguage;
    case 'N':
        return TCommand::NewDocument;
    case 'O':
        return TCommand::OpenDocument;
    case 'P':
        return TCommand::ShowSettingsDialog;
    case 'Q':
        return TCommand::ExitApp;
    case 'R':
        return TCommand::ShowReplaceDialog;
    case 'S':
        return TCommand::SaveDocument;
    case 'T':
        return TCommand::EditAlarm;
    case 'U':
        return TCommand::EditTarget;
    case 'V':
        return TCommand::PasteReformatted;
    case 'X':
        return TCommand::CutSelection;
    case 'Y':
        return TCommand::RedoEdit;
    case 'Z':
        return TCommand::UndoEdit;
    case '1':
    case '2':
    case '3':
    case '4':
        return TCommand::EditPartialBase;
    default:
        return TCommand::None;
    }
}

// In virtual-key order, VK_PRIOR through VK_DOWN covers Page Up, Page Down, End, Home and the four
// arrows, so Ctrl with these still reaches the editor.
bool PassesWithCtrl(int key) {
    return key == VirtualKey::VK_BACK ||
           (key >= VirtualKey::VK_PRIOR && key <= VirtualKey::VK_DOWN);
}
} // namespace

TKeyDecision DecideCommandKey(int key, Qt::KeyboardModifiers modifiers, bool ctrlDown,
                              bool shiftDown) {
    TKeyDecision d;
    // Only Shift, Ctrl and Alt count; Meta and keypad bits are masked off so they never stop an
    // exact match below.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Only the Control bit is tested, so Ctrl+Shift+F4 exits too.
    if (key == VirtualKey::VK_F4 && (held & Qt::ControlModifier)) {
        d.Command = TCommand::ExitApp;
        return d;
    }
    // Tested through shiftDown rather than modifiers; the key is dropped with no command.
    if (key == VirtualKey::VK_RETURN && shiftDown) {
        d.Swallow = true;
        return d;
    }
    if (held == Qt::NoModifier) {
        d.Command = PlainCommand(key);
    } else if (held == Qt::ControlModifier) {
        d.Command = CtrlCommand(key);
        // For example, Ctrl+3 gives Partial 3.
        if (d.Command == TCommand::EditPartialBase)
            d.Partial = key - '0';
    } else if (held == Qt::ShiftModifier) {
        if (key == VirtualKey::VK_F7)
            d.Command = TCommand::ToggleLiveSpelling;
        else if (key == VirtualKey::VK_F10)
            d.Command = TCommand::ShowContextMenu;
    } else if (held == Qt::AltModifier) {
        if (key == VirtualKey::VK_DOWN) {
            d.Command = TCommand::MinimizeApp;
        } else if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
            d.Command = TCommand::InsertQuickText;
            d.Prefix = char16_t(key);
        }
        // Alt combinations type nothing into the text.
        d.Swallow = true;
    }
    // Applies whatever the branches above chose, so Ctrl+Alt+K gives no command but is still
    // swallowed.
    if (ctrlDown && !PassesWithCtrl(key))
        d.Swallow = true;
    return d;
}
