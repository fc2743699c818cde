// Another program writing the same history file: words one at a time, a
// write after each, as a second Dral would.
//
// usage: history_writer <file> <document> <words>
#include "statistics/WritingHistory.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: history_writer <file> <document> <words>\n");
        return 2;
    }
    TWritingHistory history(QString::fromLocal8Bit(argv[1]));
    int problems = 0;
    QObject::connect(&history, &TWritingHistory::Problem, [&](const QString& message) {
        std::fprintf(stderr, "history_writer: %s\n", qPrintable(message));
        ++problems;
    });
    history.DocumentEntered(QString::fromLocal8Bit(argv[2]), 0);
    const int words = QByteArray(argv[3]).toInt();
    for (int i = 1; i <= words; ++i) {
        history.TextChanged();
        history.WordsCounted(i);
        history.Flush();
    }
    history.Close();
    return problems == 0 ? 0 : 1;
}
