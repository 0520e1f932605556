#pragma once
// The main of a benchmark program that measures windows: Run_Benchmarks inside a Qt application
// made and styled as the configurator makes its own, offscreen unless QT_QPA_PLATFORM names a platform.
#include <QApplication>

#include "run_benchmarks.h"
#include "ui_common.h"

namespace fw::bench {

inline int Run_Window_Benchmarks(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app = Make_Application(argc, argv);
    Apply_Application_Style(app);
    return Run_Benchmarks(argc, argv, reporter);
}

}  // namespace fw::bench
