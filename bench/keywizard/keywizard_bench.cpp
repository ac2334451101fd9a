// Start-up to the first page shown: keywizard (its own start-up, configuration and all) against
// a bare Qt window with a QTextBrowser showing the same page, each started as a program, in
// turns, in the same run. Reports the medians and the ratios ours / bare of the time (target: at
// most 1.5) and of the peak memory at that moment (target: at most 1.3).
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

struct FirstPage {
    double milliseconds = -1;  // from the start of the program to its "shown" line
    double peakKb = 0;         // the program's peak memory then
};

// A negative time on failure.
FirstPage firstPage(const QString& program, const QStringList& arguments,
                    const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    QByteArray output;
    while (process.waitForReadyRead(30000)) {
        output += process.readAllStandardOutput();
        const qsizetype at = output.indexOf("shown ");
        if (at >= 0 && output.indexOf('\n', at) > at) {
            FirstPage page;
            page.milliseconds = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            page.peakKb =
                output.mid(at + 6, output.indexOf('\n', at) - at - 6).trimmed().toDouble();
            process.waitForFinished(30000);
            return page;
        }
    }
    std::fprintf(stderr, "%s: no page shown: %s\n", qPrintable(program),
                 process.readAllStandardError().constData());
    return {};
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
    std::vector<double> ours, bare, oursMemory, bareMemory;
    // One start of each first, so that both find the libraries in the file cache.
    for (int i = -1; i < runs; ++i) {
        const FirstPage program = firstPage(QStringLiteral(KW_BENCH_PROGRAM), {}, environment);
        const FirstPage reference =
            firstPage(QStringLiteral(KW_BENCH_BARE), {QStringLiteral(KW_BENCH_PAGE)}, environment);
        if (program.milliseconds < 0 || reference.milliseconds < 0) {
            return 1;
        }
        if (i >= 0) {
            ours.push_back(program.milliseconds);
            bare.push_back(reference.milliseconds);
            oursMemory.push_back(program.peakKb);
            bareMemory.push_back(reference.peakKb);
        }
    }
    const double oursMedian = median(ours);
    const double bareMedian = median(bare);
    std::printf("keywizard start-up to the first page: %.1f ms (median of %d)\n", oursMedian, runs);
    std::printf("bare window with a QTextBrowser:      %.1f ms\n", bareMedian);
    std::printf("ratio: %.2f (target: at most 1.5)\n", oursMedian / bareMedian);
    const double oursPeak = median(oursMemory);
    const double barePeak = median(bareMemory);
    std::printf("peak memory at the first page: %.0f kB, bare window: %.0f kB\n", oursPeak,
                barePeak);
    std::printf("memory ratio: %.2f (target: at most 1.3)\n", oursPeak / barePeak);
    return 0;
}
