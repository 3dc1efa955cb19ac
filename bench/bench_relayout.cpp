// How long the wall-screen board takes to lay itself out again when its window changes
// size: a real TForm1 in wall mode (on Qt's offscreen platform unless QT_QPA_PLATFORM says
// otherwise), on a yard of orders, resized round the screens a wall board meets. For each
// resize it times the layout (the resize event: geometry, fonts, pictures drawn anew) and
// the layout with the whole window painted once.
//
//   bench/with-server.sh build/bench/bench_relayout [--orders=60] [--rounds=20]

#include "BenchApp.h"
#include "BoardTick.h"
#include "OpenBoard.h"
#include "TForm1.h"
#include "TahomaFont.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QResizeEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Figures
{
    std::vector<double> layout;
    std::vector<double> withPaint;
};

double milliseconds(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

void report(const char* name, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf("    %-22s median %7.2f ms, max %7.2f ms over %zu\n", name, values[values.size() / 2], values.back(),
                values.size());
}

} // namespace

int main(int argc, char** argv)
{
    BenchApp::defaultToOffscreen();
    QApplication application(argc, argv);
    ensureTahoma();
    const int orders = BenchApp::intOption(argc, argv, "orders", 60);
    const int rounds = BenchApp::intOption(argc, argv, "rounds", 20);

    BenchApp::requireServer();
    TestDatabase db;
    db.createOrderDatabase(QStringLiteral("tolmara"));
    db.fillYard(orders);

    OpenBoard form(TestDatabase::boardSettings(), TForm1::Mode::Wall);
    form.resize(1920, 1080);
    form.show();
    if (!runBoardTick(form).succeeded) {
        std::fprintf(stderr, "bench_relayout: the refresh failed\n");
        return 1;
    }
    QCoreApplication::processEvents();

    const QSize sizes[] = {{1366, 768}, {1920, 1080}, {3840, 2160}, {1080, 1920}, {1920, 1080}};
    Figures figures;
    for (int round = 0; round < rounds; ++round) {
        for (const QSize& size : sizes) {
            // The resize event itself, as the window system delivers it, then one paint.
            QElapsedTimer clock;
            clock.start();
            form.resize(size);
            QCoreApplication::sendPostedEvents(&form, QEvent::Resize);
            figures.layout.push_back(milliseconds(clock));
            form.repaint();
            figures.withPaint.push_back(milliseconds(clock));
            QCoreApplication::processEvents();
        }
    }
    std::printf("relayout of the wall board with %d orders, round 1366x768, 1920x1080, 3840x2160, "
                "1080x1920 (QT_QPA_PLATFORM=%s):\n",
                orders, qPrintable(QGuiApplication::platformName()));
    report("layout", figures.layout);
    report("layout and one paint", figures.withPaint);
    return 0;
}
