// Start-up from inside: the real start-up path (runBoard(), as Sartelo runs it) timed in
// phases, from the moment this program is started to the window's first painted frame,
// connected to the private server. Runs itself --runs=N times and gives the medians.
//
//   spawn -> main        the process starts: loading and linking Qt and the client library
//   main -> application  the QApplication and its platform plugin
//   application -> shown Tahoma, the window and its 120 slots, the connection to the server
//   shown -> painted     the first frame, painted and handed to the platform
//
//   bench/with-server.sh build/bench/bench_startup [--runs=15]
// On Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise (xcb under Xvfb).

#include "BenchApp.h"
#include "SideBySide.h"
#include "Startup.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Watches for the board window's first show and first paint, then ends the program.
class FirstFrame : public QObject
{
public:
    double shown = 0;
    double painted = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched->objectName() != QLatin1String("Form1") || !watched->isWidgetType())
            return false;
        if (event->type() == QEvent::Show && shown == 0)
            shown = now();
        if (event->type() == QEvent::Paint && painted == 0) {
            painted = -1;
            // Once the whole frame is painted and flushed, as the event loop goes on.
            QTimer::singleShot(0, [this] {
                painted = now();
                QApplication::quit();
            });
        }
        return false;
    }
};

int child(int argc, char** argv)
{
    const double entered = now();
    BenchApp::defaultToOffscreen();
    QApplication application(argc, argv);
    const double ready = now();
    FirstFrame watcher;
    application.installEventFilter(&watcher);
    const int code = runBoard();
    std::printf("%.6f %.6f %.6f %.6f\n", entered, ready, watcher.shown, watcher.painted);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv);

    QCoreApplication application(argc, argv);
    const int runs = BenchApp::intOption(argc, argv, "runs", 15);
    {
        BenchApp::requireServer();
        TestDatabase db;
        db.createOrderDatabase(QStringLiteral("tolmara"));
        db.fillYard(120);
    }
    std::vector<double> toMain, toApplication, toShown, toPainted, total;
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const double spawned = now();
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            std::fprintf(stderr, "bench_startup: run %d failed\n", run);
            return 1;
        }
        const QList<QByteArray> times = process.readAllStandardOutput().trimmed().split(' ');
        if (times.size() != 4) {
            std::fprintf(stderr, "bench_startup: run %d gave no times\n", run);
            return 1;
        }
        const double entered = times[0].toDouble(), ready = times[1].toDouble(), shown = times[2].toDouble(),
                     painted = times[3].toDouble();
        toMain.push_back((entered - spawned) * 1e3);
        toApplication.push_back((ready - entered) * 1e3);
        toShown.push_back((shown - ready) * 1e3);
        toPainted.push_back((painted - shown) * 1e3);
        total.push_back((painted - spawned) * 1e3);
    }
    std::printf("Start-up to the first painted frame, platform %s, medians of %d runs [quartiles]\n",
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen"))), runs);
    auto line = [](const char* phase, const std::vector<double>& values) {
        std::printf("  %-22s %8.1f ms  [%.1f, %.1f]\n", phase, SideBySide::median(values),
                    SideBySide::quantile(values, 0.25), SideBySide::quantile(values, 0.75));
    };
    line("spawn -> main", toMain);
    line("main -> application", toApplication);
    line("application -> shown", toShown);
    line("shown -> painted", toPainted);
    line("spawn -> first frame", total);
    return 0;
}
