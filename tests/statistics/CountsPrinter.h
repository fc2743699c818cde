/*
 * PrintTo overloads that give Google Test readable count records in failure messages, naming each
 * field.
 */
#pragma once

// Readable counts in failure messages.
#include "statistics/Statistics.h"

#include <ostream>

inline void PrintTo(const TTextCounts& c, std::ostream* os) {
    *os << "{words " << c.Words << ", paragraphs " << c.Paragraphs << ", lines " << c.Lines
        << ", characters " << c.Characters << ", non-spaces " << c.NonSpaces << '}';
}

// Prints the same fields as the counts, followed by pages.
inline void PrintTo(const TTextStatistics& s, std::ostream* os) {
    *os << "{words " << s.Words << ", paragraphs " << s.Paragraphs << ", lines " << s.Lines
        << ", characters " << s.Characters << ", non-spaces " << s.NonSpaces << ", pages "
        << s.Pages << '}';
}
