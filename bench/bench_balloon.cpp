// How long a balloon takes to open over texts of any size: BalloonHint::showBalloon() (the
// lines split, bounded and laid out, the window placed and shaped) and its first paint,
// for each text, the median and the slowest of --runs=N openings.
//
//   build/bench/bench_balloon [--runs=20]

#include "BalloonHint.h"
#include "BenchApp.h"
#include "TahomaFont.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    BenchApp::defaultToOffscreen();
    // The offscreen platform's notes on every shown balloon (no masks, no raise) say nothing here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication application(argc, argv);
    ensureTahoma();
    const int runs = std::max(1, BenchApp::intOption(argc, argv, "runs", 20));

    QWidget window;
    window.resize(300, 200);
    window.show();
    BalloonHint balloon(&window);
    const QPoint at = window.screen()->availableGeometry().center();

    const struct
    {
        const char* name;
        QString text;
    } cases[] = {
        {"an order's six lines",
         QStringLiteral("Nº OS: 5000\rJoão da Silva\rFiat\rStrada\rVALOR ATÉ O MOMENTO\rR$ 100,00")},
        {"300 KB without spaces", QString(300 * 1024, QLatin1Char('W'))},
        {"1 MB without spaces", QString(1024 * 1024, QLatin1Char('W'))},
        {"1 MB with spaces", QStringLiteral("Transportadora Rápida ").repeated(1024 * 1024 / 22)},
        {"six lines of 100,000 characters", (QString(100000, QLatin1Char('W')) + QStringLiteral("\r")).repeated(6)},
        {"100,000 short lines", QStringLiteral("linha\r").repeated(100000)},
    };

    std::printf("| text | median | slowest | balloon size |\n|---|---|---|---|\n");
    for (const auto& c : cases) {
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            balloon.showBalloon(&window, c.text, at);
            balloon.repaint();
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
            const QSize size = balloon.size();
            balloon.hideBalloon();
            QCoreApplication::processEvents();
            if (run == runs - 1) {
                std::sort(times.begin(), times.end());
                std::printf("| %s | %.2f ms | %.2f ms | %d × %d |\n", c.name, times[times.size() / 2], times.back(),
                            size.width(), size.height());
            }
        }
    }
    return 0;
}
