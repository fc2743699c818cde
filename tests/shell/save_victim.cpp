// Test helper: saves the texts of VictimText(first..last) one after the other
// through the program's document save, with backups on. It says "ready" on
// standard output and starts saving when a line comes on standard input (so
// the parent is awake and watching when the first save begins), and appends each step to a progress
// file ("begin N" and "saved N MICROSECONDS" around each save), written
// straight to the file so that a parent that kills it knows how far it got.
#include "SaveVictimText.h"
#include "base/Errors.h"
#include "document/DocumentFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {
int Progress = -1;

void Tell(const char* what, int n, qint64 micros = -1) {
    char line[64];
    const int size = micros < 0 ? std::snprintf(line, sizeof line, "%s %d\n", what, n)
                                : std::snprintf(line, sizeof line, "%s %d %lld\n", what, n,
                                                static_cast<long long>(micros));
    if (::write(Progress, line, size_t(size)) != size)
        std::abort();
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: save_victim FILE FIRST LAST PROGRESS-FILE\n");
        return 2;
    }
    Progress = ::open(argv[4], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (Progress < 0) {
        std::perror(argv[4]);
        return 2;
    }
    const QString fileName = QString::fromLocal8Bit(argv[1]);
    const int first = std::atoi(argv[2]);
    const int last = std::atoi(argv[3]);
    VictimText(0); // the bodies are made before the first save
    std::printf("ready\n");
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 2;
    for (int n = first; n <= last; ++n) {
        const QByteArray text = VictimText(n);
        Tell("begin", n);
        QElapsedTimer timer;
        timer.start();
        try {
            WriteDocumentFile(fileName, text, true);
        } catch (const EDralError& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
            return 1;
        }
        Tell("saved", n, timer.nsecsElapsed() / 1000);
    }
    return 0;
}
