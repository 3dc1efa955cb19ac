#pragma once

// Running the program's own start-up in a test, as Sartelo runs it, while its boxes are watched.

#include "ConnectionSettings.h"
#include "Startup.h"
#include "TimeScale.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <functional>

// Runs the board's start-up and event loop (runBoard) and returns its exit code. Every 20 ms
// each visible message box is handed to `onBox` and then accepted. Should the board start
// after all, every window is closed after `guardMs`; the guard ends with the call, so that it
// never closes a later test's windows.
inline int runBoardWatchingBoxes(const ConnectionSettings& settings, const std::function<void(QMessageBox*)>& onBox,
                                 int guardMs = 30000)
{
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->isVisible()) {
                onBox(box);
                box->accept();
            }
        }
    });
    look.start();
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, &QApplication::closeAllWindows);
    guard.start(scaledMs(guardMs));
    return runBoard(TForm1::Mode::Design, settings);
}

// What a start of the board showed: its exit code, the text of each box, and when the first
// came, counted from the call (-1: none came).
struct StartupBoxes
{
    int exitCode = -1;
    QStringList texts;
    qint64 firstAfter = -1;
};

inline StartupBoxes runBoardCollectingBoxes(const ConnectionSettings& settings, int guardMs = 30000)
{
    StartupBoxes boxes;
    QElapsedTimer started;
    started.start();
    const auto onBox = [&](QMessageBox* box) {
        if (boxes.firstAfter < 0)
            boxes.firstAfter = started.elapsed();
        boxes.texts << box->text();
    };
    boxes.exitCode = runBoardWatchingBoxes(settings, onBox, guardMs);
    return boxes;
}
