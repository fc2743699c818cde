#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The "ANSI" code page of documents and of older configuration files:
// Windows-1252, with its five unassigned bytes (81, 8D, 8F, 90, 9D) mapped to
// the control characters of the same number so that every byte round-trips.

QString DecodeWindows1252(const QByteArray& bytes);
// Characters the code page lacks become "?"; *lost (when given) tells whether any did.
QByteArray EncodeWindows1252(const QString& text, bool* lost = nullptr);
// True when every character of the text has a byte in the code page.
bool FitsWindows1252(const QString& text);
// The decoded text when the bytes are valid UTF-8, else nothing.
std::optional<QString> DecodeStrictUtf8(const QByteArray& bytes);
