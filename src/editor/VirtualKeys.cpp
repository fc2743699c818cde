/*
 * Turns a Qt key event (key code, modifiers, native scan code) into a virtual-key code, or 0 when
 * no key fits. The order of the checks is what decides the result. Keypad keys come first, then
 * function and named keys, then plain letters and digits. After that, keys are mapped by their
 * physical place from the scan code. US-layout punctuation comes last.
 */
#include "editor/VirtualKeys.h"

using namespace VirtualKey;

namespace {

// Letters and digits by their place on a PC keyboard: XKB key code (evdev + 8)
// to virtual key.
int VirtualKeyFromScanCode(quint32 code) {
    // Each row is indexed by the evdev code minus the row's first code. For example, XKB code 24
    // gives evdev 16, which is TopRow[0], 'Q'.
    static constexpr char TopRow[] = "QWERTYUIOP";   // evdev 16..25
    static constexpr char HomeRow[] = "ASDFGHJKL";   // evdev 30..38
    static constexpr char BottomRow[] = "ZXCVBNM";   // evdev 44..50
    static constexpr char DigitRow[] = "1234567890"; // evdev 2..11
    // Codes below 8 would wrap around in the unsigned subtraction, so they count as no key.
    if (code < 8)
        return 0;
    const quint32 evdev = code - 8;
    // Digit row: evdev 2 gives '1' and evdev 11 gives '0', the last character of the string.
    if (evdev >= 2 && evdev <= 11)
        return DigitRow[evdev - 2];
    if (evdev >= 16 && evdev <= 25)
        return TopRow[evdev - 16];
    if (evdev >= 30 && evdev <= 38)
        return HomeRow[evdev - 30];
    if (evdev >= 44 && evdev <= 50)
        return BottomRow[evdev - 44];
    // 0 tells the caller that this place is not one of the mapped rows.
    return 0;
}

} // namespace

int VirtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode) {
    // Qt reports keypad digits and operators with the same key codes as the main keys, so only
    // this modifier sends them to the numpad codes. For example, keypad 5 arrives as Key_5 and
    // returns VK_NUMPAD0 + 5.
    if (modifiers & Qt::KeypadModifier) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return VK_NUMPAD0 + (qtKey - Qt::Key_0);
        switch (qtKey) {
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return VK_DECIMAL;
        case Qt::Key_Slash:
            return VK_DIVIDE;
        default:
            break; // navigation keys of the keypad: as the ordinary ones
        }
    }
    // Qt's F-keys are consecutive, so the offset is added to VK_F1. For example, Key_F3 gives
    // VK_F1 + 2.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    // Backtab is what Qt reports for Shift+Tab, which is the same physical key.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Clear:
        return 0x0C;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Select:
        return 0x29;
    case Qt::Key_Execute:
        return 0x2B;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Help:
        return 0x2F;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
        return VK_LWIN;
    case Qt::Key_Super_R:
        return 0x5C;
    case Qt::Key_Menu:
        return VK_APPS;
    case Qt::Key_Sleep:
        return 0x5F;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    default:
        break;
    }
    // Qt's codes for A–Z and 0–9 equal their ASCII characters, so the key code is returned
    // unchanged.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    // Keys whose Qt code is a symbol or a non-Latin letter are mapped by place. For example,
    // Shift+1 arrives as Key_Exclam with XKB code 10, giving evdev 2 and so '1'.
    if (const int byPlace = VirtualKeyFromScanCode(nativeScanCode))
        return byPlace;
    // Reached when the scan code is 0 or lies outside the mapped rows.
    switch (qtKey) {
    // Shifted digits of the US layout, for platforms without key codes.
    case Qt::Key_Exclam:
        return '1';
    case Qt::Key_At:
        return '2';
    case Qt::Key_NumberSign:
        return '3';
    case Qt::Key_Dollar:
        return '4';
    case Qt::Key_Percent:
        return '5';
    case Qt::Key_AsciiCircum:
        return '6';
    case Qt::Key_Ampersand:
        return '7';
    // A keypad asterisk has already returned above, so here it is the main keyboard's Shift+8.
    case Qt::Key_Asterisk:
        return '8';
    case Qt::Key_ParenLeft:
        return '9';
    case Qt::Key_ParenRight:
        return '0';
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return VK_OEM_1;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return VK_OEM_COMMA;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return VK_OEM_MINUS;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return VK_OEM_PERIOD;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return VK_OEM_7;
    // Key_unknown, which Qt uses for keys without a key code of their own, is sent as VK_PACKET.
    case Qt::Key_unknown:
        return VK_PACKET;
    default:
        return 0;
    }
}
