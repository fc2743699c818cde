#include "BenchSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>

QString BenchDocument(const QString& folder, const QString& name, qint64 bytes) {
    const QString path = folder + u'/' + name;
    if (QFileInfo(path).size() > bytes * 9 / 10)
        return path;
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(DRAL_MAKE_PROSE), folder, name, QString::number(bytes)});
    if (!python.waitForFinished(600000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
        std::fprintf(stderr, "cannot make %s with %s: %s\n", qPrintable(name), DRAL_MAKE_PROSE,
                     python.readAllStandardError().constData());
        std::exit(1);
    }
    return path;
}

QString ReadBenchText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    return QString::fromUtf8(file.readAll());
}

QStringList StandardBenchDocuments(const QString& folder) {
    return {BenchDocument(folder, QStringLiteral("doc_100k.txt"), 100'000),
            BenchDocument(folder, QStringLiteral("doc_1m.txt"), 1'000'000),
            BenchDocument(folder, QStringLiteral("doc_10m.txt"), 10'000'000)};
}

void DefaultToOffscreenPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int RunForEachDocument(const QStringList& arguments,
                       const std::function<int(const QString& document)>& runOne,
                       const char* header, const char* footer) {
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--one"))
        return runOne(arguments[2]);
    QTemporaryDir temporary;
    const QString folder = arguments.size() >= 2 ? arguments[1] : temporary.path();
    QDir().mkpath(folder);
    const QStringList documents = StandardBenchDocuments(folder);
    std::printf("%s\n", header);
    std::fflush(stdout);
    for (const QString& path : documents) {
        QProcess one;
        one.setProcessChannelMode(QProcess::ForwardedChannels);
        one.start(arguments.first(), {QStringLiteral("--one"), path});
        if (!one.waitForFinished(600000) || one.exitCode() != 0)
            std::fprintf(stderr, "run on %s failed\n", qPrintable(path));
    }
    std::printf("%s\n", footer);
    return 0;
}

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double PeakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double BestMs(int runs, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}
