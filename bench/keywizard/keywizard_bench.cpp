// Start-up to the first page shown: keywizard (its own start-up, configuration and all) against
// a bare Qt window with a QTextBrowser showing the same page, each started as a program, in
// turns, in the same run. Reports the medians and the ratio ours / bare (target: at most 1.5).
//   keywizard_bench [RUNS]
// The Qt platform is the caller's (QT_QPA_PLATFORM; offscreen when there is no display).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Milliseconds from the start of the program to its "shown" line; negative on failure.
double timeToFirstPage(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    while (process.waitForReadyRead(30000)) {
        if (process.readAllStandardOutput().contains("shown")) {
            const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            process.waitForFinished(30000);
            return elapsed;
        }
    }
    std::fprintf(stderr, "%s: no page shown: %s\n", qPrintable(program),
                 process.readAllStandardError().constData());
    return -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")) &&
        !environment.contains(QStringLiteral("DISPLAY"))) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    std::vector<double> ours;
    std::vector<double> bare;
    // One start of each first, so that both find the libraries in the file cache.
    for (int i = -1; i < runs; ++i) {
        const double program = timeToFirstPage(QStringLiteral(KW_BENCH_PROGRAM), {}, environment);
        const double reference = timeToFirstPage(QStringLiteral(KW_BENCH_BARE),
                                                 {QStringLiteral(KW_BENCH_PAGE)}, environment);
        if (program < 0 || reference < 0) {
            return 1;
        }
        if (i >= 0) {
            ours.push_back(program);
            bare.push_back(reference);
        }
    }
    const double oursMedian = median(ours);
    const double bareMedian = median(bare);
    std::printf("keywizard start-up to the first page: %.1f ms (median of %d)\n", oursMedian, runs);
    std::printf("bare window with a QTextBrowser:      %.1f ms\n", bareMedian);
    std::printf("ratio: %.2f (target: at most 1.5)\n", oursMedian / bareMedian);
    return 0;
}
