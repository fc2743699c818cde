#pragma once

// How a document's text is stored on disk: its encoding and its line endings.
// Documents, recovery copies and the settings all speak of these values.
enum TTextEncoding { teUTF8, teANSI };
enum TTextLineEnding { tleUnix, tleDOS, tleMac };
