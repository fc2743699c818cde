#pragma once

// Readable TTextCounts in failure messages.
#include "statistics/Statistics.h"

#include <ostream>

inline void PrintTo(const TTextCounts& c, std::ostream* os) {
    *os << "{words " << c.Words << ", paragraphs " << c.Paragraphs << ", lines " << c.Lines
        << ", characters " << c.Characters << ", non-spaces " << c.NonSpaces << '}';
}
