#pragma once
// 批量写码: the programming station in a window. The dealer makes or opens a profile, ticks the
// ports, and starts; pttprog-cli's station does the work as a child process, and the window
// shows each radio it reports. A profile is read from a radio the same way, by pttprog-cli save.

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLayout;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTemporaryDir;

namespace pttprog {

class CliChild;
class RadioAccess;
class SerialPortSource;

struct StationWindowSetup {
    const RadioAccess* access = nullptr;     // the main window: its chosen port and dealer password
    QStringList givenPorts;                  // listed ahead of the system's ports
    std::shared_ptr<SerialPortSource> ports; // the system's serial ports
};

class StationWindow : public QWidget {
    Q_OBJECT
public:
    explicit StationWindow(StationWindowSetup setup, QWidget* parent = nullptr);
    ~StationWindow() override;

    // 配置
    QGroupBox* profileGroup;
    QPushButton* readFromRadioButton;
    QPushButton* openProfileButton;
    QPushButton* saveProfileAsButton;
    QLabel* profileLabel;
    QPlainTextEdit* profileSummary;
    // 号码表
    QGroupBox* fleetGroup;
    QPushButton* openFleetButton;
    QPushButton* closeFleetButton;
    QComboBox* fleetEncodingBox; // 自动, UTF-8 or GBK: how the list is coded, when its bytes cannot tell
    QLabel* fleetLabel;
    QTableWidget* fleetTable;
    QLabel* nextRowLabel;
    // 端口
    QGroupBox* portGroup;
    QListWidget* portList;
    QCheckBox* newPortsCheck;
    // The run.
    QPushButton* startButton;
    QPushButton* stopButton;
    QLabel* programmedLabel;
    QLabel* failedLabel;
    QLabel* statusLabel;
    QTableWidget* radioTable;
    QLabel* logLabel;
    QPushButton* openLogFolderButton;

    enum RadioColumn { TimeColumn, PortColumn, VersionColumn, RowColumn, ResultColumn, SecondsColumn };

    // Handlers.
    void readFromRadio();
    void openProfile();
    void saveProfileAs();
    void openFleet();
    void closeFleet();
    void start();
    void stop();
    void openLogFolder();

    bool StationRunning() const;
    // The station's log for this run, or for a run started now.
    QString LogFile() const;
    // The station's process id while it runs, for tests that look after it.
    qint64 StationProcessId() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void arrangeParts(QWidget* run, QLayout* logRow);
    void connectHandlers();
    void listPorts();
    QStringList tickedPorts() const;
    void showProfile(const QString& path, const QByteArray& bytes, bool saved);
    bool saveProfileTo(const QString& path);
    bool idle() const;
    void showBusy();

    void readFinished(int exitCode);
    void stationReported(const QJsonObject& event);
    void stationFinished(int exitCode);
    void stationDied();
    void notePortState(const QJsonObject& event);
    void showPortStates();
    void addRadio(const QJsonObject& record);
    void addRadioRow(const QStringList& cells, const QString& failure);
    void showLogFile();
    void showFleet(const QJsonObject& event);
    void showFleetRow(const QJsonObject& event, const QString& state);
    void showNextRow();
    void showCounts();

    const RadioAccess* access_;
    QStringList givenPorts_;
    std::shared_ptr<SerialPortSource> ports_;
    CliChild* station_;
    CliChild* reader_;

    QString profilePath_;
    QByteArray profileBytes_;
    bool profileSaved_ = false;
    std::unique_ptr<QTemporaryDir> readFolder_; // a profile read from a radio, until saved
    QString fleetPath_;

    QString logFile_;
    bool started_ = false; // the station printed its start: what follows is no refusal
    QJsonObject answer_;   // a refusal's JSON object, printed instead of the start
    int programmed_ = 0;
    int failed_ = 0;
    QMap<QString, QJsonObject> portStates_; // by port: the last event that said what to do there
    QString note_;                          // said ahead of the ports' states
    bool summarized_ = false;               // the station printed its summary: it ended as it should
    bool closeWhenStopped_ = false;
};

} // namespace pttprog
