#pragma once

#include <QString>

// The colour and font values of the configuration, shared by the store, the
// settings and the windows that show them.

// Colours are 0x00BBGGRR (red in the low byte), 0 to 0xFFFFFF.
using TColor = unsigned;

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// What a font key reads into and is written from.
struct TFontValue {
    QString Name;
    int Size = 0;
    int Style = 0; // TFontStyle flags
    TColor Color = 0;
    bool operator==(const TFontValue&) const = default;
};
