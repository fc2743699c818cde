#pragma once

#include "base/FontValue.h"

#include <QColor>
#include <QFont>

// The configuration's colours (0x00BBGGRR) and fonts as the toolkit takes them.
QColor ColorOf(TColor color);
TColor ColorValueOf(const QColor& color);
QFont FontOf(const TFontValue& font);
