#pragma once
// The main window: port choice, dealer password, the main parameter boxes, the progress gauge
// and the buttons that open the dialogs. It owns what all windows share: the link to the radio
// (the serial component, the receive strings and the transaction on them).

#include "protocol/link.h"
#include "protocol/radio.h"
#include "protocol/trace.h"
#include "ui/appearance.h"
#include "ui/window_exchange.h"

#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pttprog {

class SerialPortSource;
class Gauge;

struct MainWindowSetup {
    QStringList givenPorts;                     // listed ahead of the system's ports
    std::shared_ptr<SerialPortSource> ports;    // the system's serial ports; udev when unset
    std::shared_ptr<platform::Backend> backend; // how the link reaches a port; the system's when unset
    TraceFiles traces = {};                     // where each exchange's support trace goes
};

class ApnDialog;
class BootMessageDialog;
class DealerPasswordDialog;
class GpsDialog;
class StationWindow;
class UrlDialog;

// Builds its five dialogs as its children and hands each one itself as their access to the radio.
class MainWindow : public QWidget, public RadioAccess {
    Q_OBJECT
public:
    explicit MainWindow(MainWindowSetup setup = {});
    ~MainWindow() override;

    Link& link() override { return link_; }
    const TraceFiles& traceFiles() const override { return traces_; }
    QString chosenPort() const override;
    QString dealerPassword() const override;

    // A click on the title asks the radio for its firmware version.
    QLabel* versionLabel;
    QLabel* dealerPasswordLabel;
    QLineEdit* dealerPasswordBox;
    QLabel* portLabel;
    QComboBox* portBox;
    QLabel* ipLabel;
    std::array<QLineEdit*, 4> ipOctetBoxes;
    std::array<QLabel*, 3> ipDotLabels; // the dots between the octet boxes
    QLabel* accountLabel;
    QLineEdit* accountBox;
    QLabel* passwordLabel;
    QLineEdit* passwordBox;
    QLabel* phoneLabel;
    QGroupBox* phoneGroup;
    QRadioButton* phoneOnButton;
    QRadioButton* phoneOffButton;
    QCheckBox* newDealerPasswordCheck;
    QLineEdit* newDealerPasswordBox;
    QLabel* progressLabel;
    Gauge* progressGauge;
    QPushButton* writeButton;
    QPushButton* readButton;
    QPushButton* clearButton;
    QPushButton* dealerPasswordButton;
    QPushButton* apnButton;
    QPushButton* gpsButton;
    QPushButton* urlButton;
    QPushButton* bootMessageButton;
    QPushButton* stationButton; // 批量写码

    DealerPasswordDialog* dealerPasswordDialog;
    UrlDialog* urlDialog;
    ApnDialog* apnDialog;
    GpsDialog* gpsDialog;
    BootMessageDialog* bootMessageDialog;
    // A window of its own, not a child: closing this one leaves a running station alone.
    std::unique_ptr<StationWindow> stationWindow; // made at its first opening

    void listSerialPorts();

    // Handlers.
    void portsChanged();
    void octetKeyUp(size_t octet, int key);
    void octetExit(size_t octet);
    void writeMainBlock();
    void readMainBlock();
    void clearBoxes();
    void openDealerPasswordDialog();
    void openApnDialog();
    void openGpsDialog();
    void openUrlDialog();
    void openBootMessageDialog();
    void openStationWindow();
    void newDealerPasswordToggled();
    void askFirmwareVersion();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createDialogs();
    int portIndexToChoose(const QString& previous);
    void showChosenPortToolTip();
    void orderTabStops();
    void installKeyFilters();
    void connectHandlers();
    void listPortsAndPaint();

    // The main parameter block as the boxes hold it now, and the radio's values put into them.
    radio::MainSettings mainSettings() const;
    void showMainValues(const radio::MainValues& values);
    std::function<void(int)> gaugeFrom(int steps);

    bool octetBoxEvent(QEvent* event, size_t octet);

    Link link_;
    QStringList givenPorts_;
    std::shared_ptr<SerialPortSource> ports_;
    bool chosenPortLost_ = false; // the chosen port left the list, and none has been chosen since
    TraceFiles traces_;
};

} // namespace pttprog
