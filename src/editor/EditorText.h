#pragma once

#include "settings/Settings.h"

#include <QString>
#include <QStringView>

// What the editor holds of a text. Its text document keeps three characters for
// its own structure: U+2029 ends a paragraph, U+FDD0 and U+FDD1 mark frames. So
// a text given to the editor holds U+2029 as a paragraph end, like CR, LF and
// CR LF, and the two frame marks as U+FFFD. Everything else is kept as it is.

constexpr char16_t ParagraphSeparator = 0x2029;
constexpr char16_t FrameStartMark = 0xFDD0;
constexpr char16_t FrameEndMark = 0xFDD1;
constexpr char16_t ReplacementCharacter = 0xFFFD;

// The text as the editor takes it: CR LF and CR become LF (one paragraph end
// each), the frame marks U+FFFD.
QString TextForEditor(const QString& text);

// What a save would change of a file's text once the editor holds it: line
// endings other than the file's own (all are written as the file's), U+2029
// (written as a line ending) and the frame marks (written as U+FFFD), each
// named with how often it occurs. Empty when the text survives unchanged.
QString UnkeptTextWarning(QStringView text, TTextLineEnding lineEnding);
