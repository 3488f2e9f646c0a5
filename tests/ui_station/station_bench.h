#pragma once
// A radio on its cable, the main window on its port and the station window opened from the main
// window's button; the dialogs answered and the messages recorded meanwhile.

#include "cli/sim_process.h"
#include "ui/main_window.h"
#include "ui/station_window.h"
#include "ui/ui_test_support.h"

#include <QPushButton>
#include <QTest>
#include <memory>

namespace pttprog::test {

struct StationBench {
    StationBench()
        : main(WindowOnPort(cable.path())) {
        main->show();
        QTest::mouseClick(main->stationButton, Qt::LeftButton);
        station = main->stationWindow.get();
    }

    SimulatedRadio cable;
    ChoiceAnswers answers;
    RecordedMessages messages;
    std::unique_ptr<MainWindow> main;
    StationWindow* station = nullptr;
};

} // namespace pttprog::test
