/*
 * Checks DecideCommandKey, which turns a key code, the event's modifiers and the held Ctrl and
 * Shift state into a TKeyDecision. The decision gives the command to run, whether the key is
 * swallowed, the number for EditPartialBase and the character for InsertQuickText. One table
 * covers keys with no modifier and with Ctrl, Shift and Alt. A second test passes keyboard state
 * that disagrees with the event, showing which input each rule reads.
 */
#include "shell/CommandKeys.h"

#include <gtest/gtest.h>

namespace {
// Short names keep each table row on one line.
constexpr auto None = Qt::NoModifier;
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Alt = Qt::AltModifier;
constexpr auto Shift = Qt::ShiftModifier;
} // namespace

TEST(CommandKeys, Tables) {
    // Partial and prefix default to 0, so only the EditPartialBase and InsertQuickText rows set
    // them. Unmodified keys run their commands without being swallowed. Ctrl swallows every letter
    // and digit, including those with no command and Ctrl+5 past the four partials, as well as
    // Ctrl+Delete. Ctrl+Backspace, the arrow and page keys and Ctrl+F4 pass through. Alt swallows
    // its keys too.
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        TCommand command;
        bool swallow;
        int partial = 0;
        char16_t prefix = 0;
    } cases[] = {
        {VirtualKey::VK_ESCAPE, None, TCommand::GoToEnd, false},
        {VirtualKey::VK_F1, None, TCommand::ShowHelpCard, false},
        {VirtualKey::VK_F2, None, TCommand::ExpandQuickText, false},
        {VirtualKey::VK_F3, None, TCommand::FindAgain, false},
        {VirtualKey::VK_F4, None, TCommand::None, false},
        {VirtualKey::VK_F5, None, TCommand::InsertTimeStamp, false},
        {VirtualKey::VK_F6, None, TCommand::ShowRecentFiles, false},
        {VirtualKey::VK_F7, None, TCommand::CheckSpelling, false},
        {VirtualKey::VK_F8, None, TCommand::ToggleTypewriter, false},
        {VirtualKey::VK_F9, None, TCommand::ToggleFocusMode, false},
        {'A', None, TCommand::None, false},
        {'A', Ctrl, TCommand::SelectAllText, true},
        {'B', Ctrl, TCommand::ToggleInfoBar, true},
        {'C', Ctrl, TCommand::CopySelection, true},
        {VirtualKey::VK_INSERT, Ctrl, TCommand::CopySelection, true},
        {'D', Ctrl, TCommand::SaveDocumentAs, true},
        {'E', Ctrl, TCommand::ChangeFileFormat, true},
        {'F', Ctrl, TCommand::ShowFindDialog, true},
        {'G', Ctrl, TCommand::FindAgain, true},
        {'H', Ctrl, TCommand::ShowNotes, true},
        {'I', Ctrl, TCommand::None, true},
        {'J', Ctrl, TCommand::ExpandQuickText, true},
        {'K', Ctrl, TCommand::ShowStatistics, true},
        {'L', Ctrl, TCommand::ChooseLanguage, true},
        {'M', Ctrl, TCommand::None, true},
        {'N', Ctrl, TCommand::NewDocument, true},
        {'O', Ctrl, TCommand::OpenDocument, true},
        {'P', Ctrl, TCommand::ShowSettingsDialog, true},
        {'Q', Ctrl, TCommand::ExitApp, true},
        {'R', Ctrl, TCommand::ShowReplaceDialog, true},
        {'S', Ctrl, TCommand::SaveDocument, true},
        {'T', Ctrl, TCommand::EditAlarm, true},
        {'U', Ctrl, TCommand::EditTarget, true},
        {'V', Ctrl, TCommand::PasteReformatted, true},
        {'W', Ctrl, TCommand::None, true},
        {'X', Ctrl, TCommand::CutSelection, true},
        {'Y', Ctrl, TCommand::RedoEdit, true},
        {'Z', Ctrl, TCommand::UndoEdit, true},
        {'1', Ctrl, TCommand::EditPartialBase, true, 1},
        {'4', Ctrl, TCommand::EditPartialBase, true, 4},
        {'5', Ctrl, TCommand::None, true},
        {VirtualKey::VK_F4, Ctrl, TCommand::ExitApp, false},
        {VirtualKey::VK_F4, Ctrl | Shift | Alt, TCommand::ExitApp, false},
        // Ctrl with Backspace and the navigation keys reaches the editor.
        {VirtualKey::VK_BACK, Ctrl, TCommand::None, false},
        {VirtualKey::VK_DELETE, Ctrl, TCommand::None, true},
        {VirtualKey::VK_LEFT, Ctrl, TCommand::None, false},
        {VirtualKey::VK_PRIOR, Ctrl, TCommand::None, false},
        {VirtualKey::VK_DOWN, Ctrl, TCommand::None, false},
        {VirtualKey::VK_LEFT, Ctrl | Shift, TCommand::None, false},
        // Other combinations run nothing; Ctrl still swallows.
        {'Z', Ctrl | Shift, TCommand::None, true},
        {'E', Ctrl | Alt, TCommand::None, true},
        {'A', Shift, TCommand::None, false},
        {VirtualKey::VK_INSERT, Shift, TCommand::None, false},
        {VirtualKey::VK_F7, Shift, TCommand::ToggleLiveSpelling, false},
        {VirtualKey::VK_F10, Shift, TCommand::ShowContextMenu, false},
        {VirtualKey::VK_F7, Ctrl | Shift, TCommand::None, true},
        {VirtualKey::VK_F8, Shift, TCommand::None, false},
        {VirtualKey::VK_DOWN, Alt, TCommand::MinimizeApp, true},
        {'D', Alt, TCommand::InsertQuickText, true, 0, u'D'},
        {'7', Alt, TCommand::InsertQuickText, true, 0, u'7'},
        {VirtualKey::VK_F1, Alt, TCommand::None, true},
    };
    // Each row must match all four fields of the decision, not just the command.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " mods " << int(c.mods));
        // Ctrl's held state is taken from the row's modifiers, so here the keyboard always agrees
        // with the event.
        const bool ctrlDown = c.mods & Ctrl;
        const TKeyDecision d = DecideCommandKey(c.key, c.mods, ctrlDown, bool(c.mods & Shift));
        EXPECT_EQ(d.Command, c.command);
        EXPECT_EQ(d.Swallow, c.swallow);
        EXPECT_EQ(d.Partial, c.partial);
        EXPECT_EQ(d.Prefix, c.prefix);
    }
}

// Shift+Enter is swallowed whenever the Shift argument is true, even when the event carries no
// modifier. The swallow rule for Ctrl likewise follows the held-Ctrl argument, so a plain 'A' is
// swallowed when Ctrl is reported held.
TEST(CommandKeys, ShiftEnterAndTheKeyboardState) {
    // Shift+Enter does nothing, whatever the event says, when Shift is held.
    EXPECT_TRUE(DecideCommandKey(VirtualKey::VK_RETURN, Shift, false, true).Swallow);
    EXPECT_TRUE(DecideCommandKey(VirtualKey::VK_RETURN, None, false, true).Swallow);
    EXPECT_FALSE(DecideCommandKey(VirtualKey::VK_RETURN, None, false, false).Swallow);
    // The swallow rule reads the keyboard, not the event.
    EXPECT_TRUE(DecideCommandKey('A', None, true, false).Swallow);
}
