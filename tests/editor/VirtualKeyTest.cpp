/*
 * Checks VirtualKeyFromQtKey, which turns a Qt key, its modifiers and a scan code into a number of
 * the key tables. Each case below is passed through it and its result compared with the number
 * expected, over letters, digits, function and editing keys, modifier keys, keypad keys, shifted
 * digits, letters of other layouts and keys with no number of their own.
 */
#include "editor/VirtualKeys.h"

#include <gtest/gtest.h>

using namespace VirtualKey;

// Most cases pass a modifier yet expect the number of the bare key. Keypad changes the number only
// for the digits and plus: Enter and Home on the keypad keep the numbers of Return and Home.
TEST(VirtualKey, QtKeysMapToTheNumbersOfTheKeyTables) {
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        // Zero except in the cases of other layouts, where the key's place and not its character
        // decides the number.
        quint32 scanCode;
        int expected;
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, 0, 'A'},
        {Qt::Key_Z, Qt::ControlModifier, 0, 'Z'},
        {Qt::Key_0, Qt::NoModifier, 0, '0'},
        {Qt::Key_4, Qt::ControlModifier, 0, '4'},
        {Qt::Key_F1, Qt::NoModifier, 0, 112},
        {Qt::Key_F4, Qt::ControlModifier, 0, 115},
        {Qt::Key_F7, Qt::NoModifier, 0, 118},
        {Qt::Key_F12, Qt::NoModifier, 0, 123},
        {Qt::Key_Backspace, Qt::NoModifier, 0, 8},
        {Qt::Key_Tab, Qt::NoModifier, 0, 9},
        {Qt::Key_Backtab, Qt::ShiftModifier, 0, 9},
        {Qt::Key_Return, Qt::NoModifier, 0, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, 0, 13},
        {Qt::Key_Escape, Qt::NoModifier, 0, 27},
        {Qt::Key_Space, Qt::NoModifier, 0, 32},
        {Qt::Key_PageUp, Qt::NoModifier, 0, 33},
        {Qt::Key_PageDown, Qt::NoModifier, 0, 34},
        {Qt::Key_End, Qt::NoModifier, 0, 35},
        {Qt::Key_Home, Qt::KeypadModifier, 0, 36},
        {Qt::Key_Left, Qt::NoModifier, 0, 37},
        {Qt::Key_Up, Qt::NoModifier, 0, 38},
        {Qt::Key_Right, Qt::NoModifier, 0, 39},
        {Qt::Key_Down, Qt::AltModifier, 0, 40},
        {Qt::Key_Insert, Qt::ControlModifier, 0, 45},
        {Qt::Key_Delete, Qt::NoModifier, 0, 46},
        {Qt::Key_Shift, Qt::ShiftModifier, 0, VK_SHIFT},
        {Qt::Key_Control, Qt::ControlModifier, 0, VK_CONTROL},
        {Qt::Key_Alt, Qt::AltModifier, 0, VK_MENU},
        // The keypad digits are VK_NUMPAD0.., whose codes are "`" and "a".."i".
        {Qt::Key_0, Qt::KeypadModifier, 0, 0x60},
        {Qt::Key_9, Qt::KeypadModifier, 0, 0x69},
        {Qt::Key_Plus, Qt::KeypadModifier, 0, VK_ADD},
        // Shifted digits keep the digit's number.
        {Qt::Key_Exclam, Qt::ShiftModifier, 0, '1'},
        {Qt::Key_ParenRight, Qt::ShiftModifier | Qt::ControlModifier, 0, '0'},
        // Letters of other layouts keep the number of the key's place.
        {0x0421 /* С */, Qt::ControlModifier, 8 + 46, 'C'},
        {0x042B /* Ы */, Qt::NoModifier, 8 + 31, 'S'},
        // The AZERTY digit row: "&" on the key of 1.
        {Qt::Key_Ampersand, Qt::ControlModifier, 8 + 2, '1'},
        {Qt::Key_Eacute, Qt::AltModifier, 8 + 3, '2'},
        {Qt::Key_Minus, Qt::NoModifier, 0, VK_OEM_MINUS},
        {Qt::Key_Comma, Qt::NoModifier, 0, VK_OEM_COMMA},
        {Qt::Key_unknown, Qt::NoModifier, 0, VK_PACKET},
        {Qt::Key_VolumeUp, Qt::NoModifier, 0, 0},
    };
    // Every case runs even after one fails, because EXPECT_EQ does not stop the test.
    for (const Case& c : cases) {
        // The key is streamed in hex to name the failing case, since the message otherwise shows
        // only the two numbers.
        EXPECT_EQ(VirtualKeyFromQtKey(c.qtKey, c.modifiers, c.scanCode), c.expected)
            << "Qt key 0x" << std::hex << c.qtKey;
    }
}
