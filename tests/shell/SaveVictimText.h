#pragma once

#include <QByteArray>
#include <cstdio>

// The texts the save victim writes: save number n is a header naming n and
// one of two distinct bodies (even and odd saves alternate), 1 MiB in all, so
// that every save's text is told apart from every other's.
inline constexpr qsizetype VictimTextBytes = 1 << 20;

inline QByteArray VictimText(int n) {
    static const auto body = [](char letter) {
        QByteArray bytes;
        bytes.reserve(VictimTextBytes);
        for (int line = 0; bytes.size() < VictimTextBytes; ++line) {
            char buffer[80];
            std::snprintf(buffer, sizeof buffer, "%c line %06d of the story, told once more.\n",
                          letter, line);
            bytes += buffer;
        }
        return bytes;
    };
    static const QByteArray even = body('A');
    static const QByteArray odd = body('B');
    QByteArray text = QByteArray("save ") + QByteArray::number(n).rightJustified(8, '0') + '\n';
    text += (n % 2 == 0 ? even : odd).left(VictimTextBytes - text.size());
    return text;
}
