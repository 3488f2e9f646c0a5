#pragma once
// 批量写码: the programming station in a window. The dealer makes or opens a profile, ticks the
// ports, and starts; pttprog-cli's station does the work as a child process, and the window
// shows each radio it reports. A profile is read from a radio the same way, by pttprog-cli save,
// and a fleet is made from a list by pttprog-cli fleet create. A fleet's rows are read from the
// fleet itself, whichever stations take them.

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QComboBox;
class QStandardItemModel;
class QTableView;
class QTimer;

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
class FleetModel;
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
    QPushButton* newFleetButton;
    QPushButton* openFleetButton;
    QPushButton* serverFleetButton;
    QPushButton* closeFleetButton;
    QComboBox* fleetEncodingBox; // 自动, UTF-8 or GBK: how the list is coded, when its bytes cannot tell
    QLabel* fleetLabel;
    QTableView* fleetTable;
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
    QLabel* noticeLabel; // what keeps the station from its files or its fleet server, until it is over
    QTableWidget* radioTable;
    QLabel* logLabel;
    QPushButton* openLogFolderButton;

    enum RadioColumn { TimeColumn, PortColumn, VersionColumn, RowColumn, ResultColumn, SecondsColumn };

    // Handlers.
    void readFromRadio();
    void openProfile();
    void saveProfileAs();
    void newFleet();
    void openFleet();
    void openServerFleet();
    void closeFleet();
    void start();
    void stop();
    void openLogFolder();

    bool StationRunning() const;
    // The station's log for this run, or for a run started now.
    QString LogFile() const;
    // The station's process id while it runs, for tests that look after it.
    qint64 StationProcessId() const;
    // Reads the open fleet's rows again now, as the window does every second.
    void RefreshFleet();
    // One event of the running station, one of its JSON lines.
    void stationReported(const QJsonObject& event);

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
    void stationFinished(int exitCode);
    void stationDied();
    void notePortState(const QJsonObject& event);
    void showPortStates();
    void addRadio(const QJsonObject& record);
    void addRadioRow(const QStringList& cells, const QString& failure);
    void showLogFile();
    void showFleet(const QJsonObject& event);
    void showFleetRow(const QJsonObject& event, const QString& state, bool free = false);
    void showNextRow();
    void showCounts();
    void createFinished(int exitCode);
    void useFleet(const QString& path, const QString& server);
    void useList(const QString& path);
    void dropFleet();
    void showFleetProfile();
    void setNotice(const QString& kind, const QString& text);
    void showNotices();
    void noteHeldFile(const QJsonObject& event);

    const RadioAccess* access_;
    QStringList givenPorts_;
    std::shared_ptr<SerialPortSource> ports_;
    CliChild* station_;
    CliChild* reader_;
    CliChild* creator_;
    QTimer* fleetTimer_;

    QString profilePath_;
    QByteArray profileBytes_;
    bool profileSaved_ = false;
    std::unique_ptr<QTemporaryDir> readFolder_; // a profile read from a radio, until saved
    // The fleet: a list (the station keeps its log and delivery list beside it), a fleet file,
    // or a fleet on a server (fleetPath_ is then its name).
    enum class FleetKind { None, List, File, Server };
    FleetKind fleetKind_ = FleetKind::None;
    QString fleetPath_;
    QString fleetServer_;
    FleetModel* fleetModel_ = nullptr; // a fleet file's or a server fleet's rows
    QStandardItemModel* listModel_;    // a list's rows, as the station reported them
    QString newFleetPath_;             // the fleet being made
    QMap<QString, QString> notices_;   // by what they are about
    QString heldDelivery_;             // the delivery list another program holds
    QSet<int> givenBack_;              // a list's rows given back, until their radio's record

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
