#pragma once

#include <QDate>
#include <QtGlobal>

// What the writing history holds for one day, over every document.
struct TWritingDay {
    QDate Day;
    qint64 Added = 0;   // words added that day
    qint64 Removed = 0; // words removed that day
    int Minutes = 0;    // minutes in which at least one change was made

    // Words written: the net change of the documents' word counts.
    qint64 Words() const { return Added - Removed; }
};

// Since the program started.
struct TSessionFigures {
    qint64 Words = 0;          // net words written
    int Minutes = 0;           // minutes writing (pauses over 2 minutes not counted)
    double WordsPerMinute = 0; // Words / Minutes, 0 with no minutes
};
