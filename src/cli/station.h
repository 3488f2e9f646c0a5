#pragma once
// The programming station: waits on each port for a radio, programs it with the profile, checks
// it, reports it, and waits for it to go before the next one. Each step is this same program run
// as a child process (version, load, verify), so one port's trouble never holds up another and
// every radio gets exactly the exchanges a dealer would type.

#include "cli/arguments.h"
#include "cli/files.h"
#include "cli/fleet.h"
#include "cli/report.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pttprog {
class SerialPortSource;
}

namespace pttprog::cli {

class FleetClaims;
class InterruptWatch;

// What every line of work shares; fixed once the station starts.
struct StationSetup {
    QString program;          // the executable the steps run: this program
    QString profile;          // the profile as the user named it, for the record
    QByteArray profileBytes;  // what the children load: the bytes that were checked and hashed
    QString profileSha256;    // hex
    QStringList childOptions; // global options every step gets (--dealer, --json, ...)
    bool backup = true;
    bool json = false;
    std::chrono::milliseconds pollPeriod{1000};
    // A radio counts as gone once it has missed polls this long (or its port went): a radio
    // that restarts after its new settings, or answers slowly, is still the same radio.
    std::chrono::milliseconds goneAfter{3000};
    // A radio left on the cable is looked into this often (and after any missed poll): one
    // swapped for another within the while above answers the polls just the same.
    std::chrono::milliseconds checkPeriod{5000};
    QByteArray fleetRows; // with a list: its accounts by row (a JSON array), which every load is given
};

// What a load is given: the profile (the list's row in a fleet) and what the record says.
struct LoadTicket {
    QByteArray profile;
    std::optional<int> row;
    QString account;
    bool fresh = false;    // the row was free until now: a radio that fails before any write gives it back
    bool heldOnly = false; // the row belongs to a radio that failed part-way: only that radio may get it
};

// What a line of work asks of the station around a radio's load.
class RadioLedger {
public:
    virtual ~RadioLedger() = default;
    // Records the load before it starts, so that no radio is written without a record; in a
    // fleet, takes the next free row (or the row asked for). Nothing when no load may start (no
    // row left, the record could not be kept); the reason has been reported.
    virtual std::optional<LoadTicket> BeforeLoad(const QString& port, const QString& version,
                                                 std::optional<int> row) = 0;
    // The row goes back to the free rows (the radio failed before any write, or holds another
    // row's account); reason is for the record.
    virtual void GiveBack(const QString& port, const LoadTicket& ticket, const QString& reason) = 0;
    // The radio is done with its row, whatever the result.
    virtual void Release(const LoadTicket& ticket) = 0;
    // Whether no load may start now but may soon (the fleet server is out of reach): a radio on
    // the cable waits, untouched, and is asked for again at the next poll.
    virtual bool Waits() const { return false; }
};

// The line of work on one port: poll, load, verify, report, watch until the radio is gone.
class PortLine : public QObject {
    Q_OBJECT
public:
    PortLine(const StationSetup& setup, RadioLedger& ledger, QString port, QObject* parent = nullptr);

    const QString& Port() const { return port_; }
    // Whether the port is to be worked on; an unwanted line finishes the radio it is
    // programming, then stays idle until wanted again.
    void SetWanted(bool wanted);
    bool Idle() const { return !wanted_ && running_ == Running::Nothing; }
    bool Programming() const { return stage_ == Stage::Programming; }

signals:
    void Event(const QJsonObject& event); // waiting for a radio, a port that cannot be used
    void RadioDone(const QJsonObject& record);
    void WentIdle();

private:
    enum class Stage { Waiting, Programming, Watching };
    enum class Running { Nothing, Poll, Load, Verify, Check };

    void SchedulePoll();
    void Poll();
    void Start(Running what, const QStringList& arguments, const std::optional<QString>& login = {},
               const QByteArray& input = {});
    void ChildFinished(int exitCode, QProcess::ExitStatus status);
    void PollDone(int exitCode, const QJsonObject& answer);
    void NewRadio(const QString& version);
    void StartLoad(std::optional<int> row);
    void RadioMissed(int exitCode, const QJsonObject& answer);
    bool RadioGone(int exitCode);
    bool CheckDue() const;
    void StartCheck();
    void CheckDone(int exitCode, const QJsonObject& answer);
    void LoadDone(int exitCode, const QJsonObject& answer);
    void VerifyDone(int exitCode, const QJsonObject& answer);
    void Report(int exitCode, const QJsonObject& answer, const QString& step);
    void Watch(const QByteArray& profile, std::optional<QString> held, const QString& state);
    void LeaveAlone(const QString& why);
    void EnterWaiting();
    void NotePortState(int exitCode, const QJsonObject& answer);

    const StationSetup& setup_;
    RadioLedger& ledger_;
    QString port_;
    QProcess child_;
    QTimer pollTimer_;
    QDateTime pollStarted_;
    std::optional<QDateTime> missingSince_; // the start of the first poll the radio missed
    Stage stage_ = Stage::Waiting;
    Running running_ = Running::Nothing;
    bool wanted_ = false;
    bool portUsable_ = true; // as the last poll found it; a change is reported once

    // The radio left on the cable, known by what it holds: a check that finds anything else
    // finds another radio.
    QByteArray watchedProfile_;   // what a check compares the radio with
    std::optional<QString> held_; // what it was found to hold; nothing until the first check
    QString watchedState_;        // "done" or "failed": what the dealer is told to do with it
    QString lastVersion_;         // the last poll's answer
    QDateTime lastCheck_;
    bool checkDue_ = false;

    // The radio being programmed.
    QString version_;
    QDateTime radioStarted_;
    QJsonObject load_;
    LoadTicket ticket_;
    bool rowAskedFor_ = false;     // the radio was sent to the row it holds once already
    std::optional<QString> login_; // the profile's dealer password, once the station's was refused
    QStringList loadArguments_;
    QByteArray loadInput_;
};

// The whole station: its lines of work, the record, the summary and Ctrl+C.
class Station : public QObject, public RadioLedger {
    Q_OBJECT
public:
    // Without ports, every serial port that appears in the source's list after the start. Ports
    // already there are left alone: one may be the machine's console or another device that a
    // version query every second would disturb; unplugged and plugged back, it counts as new.
    Station(StationSetup setup, QStringList ports, std::shared_ptr<SerialPortSource> source,
            QObject* parent = nullptr);
    ~Station() override;

    // One JSON line is appended to the log for each radio.
    std::optional<FileError> OpenLog(const QString& path);
    // A station with a list: one row per radio, resumed after the rows the log has taken.
    void UseFleet(FleetList list, RowHistory history);
    // A station with a fleet file: each radio's row is claimed and recorded there.
    void UseFleetFile(std::unique_ptr<FleetClaims> claims);
    void Start();
    // Finishes every radio in progress, then prints the summary and emits Finished.
    void Stop();
    int Programmed() const { return programmed_; }
    int Failed() const { return failed_; }

    std::optional<LoadTicket> BeforeLoad(const QString& port, const QString& version,
                                         std::optional<int> row) override;
    void GiveBack(const QString& port, const LoadTicket& ticket, const QString& reason) override;
    void Release(const LoadTicket& ticket) override;
    bool Waits() const override;

signals:
    void Reported(const QJsonObject& event); // every event, as it is printed
    void Finished(int exitCode);

private:
    void SyncPorts();
    PortLine& LineFor(const QString& port);
    void Print(const QJsonObject& event);
    void Record(const QJsonObject& record);
    void FinishWhenIdle();
    bool Log(const QJsonObject& record);
    std::nullopt_t LogLost();
    std::optional<int> NextFreeRow() const;
    std::optional<int> PartFailedRow() const;
    LoadTicket TicketFor(int row, bool fresh, bool heldOnly) const;
    QJsonObject RowRecord(const QString& kind, const QString& port, int row) const;
    void KeepDeliveryList();
    void DeliveryListHeld(const QString& path, const QString& detail);
    void DeliveryListFree(const QString& path);
    QJsonArray FleetTable() const;
    QJsonArray FailedRows() const;
    std::optional<LoadTicket> ClaimFromFleetFile(const QString& port, const QString& version,
                                                 std::optional<int> row, QJsonObject record);
    void FleetFileLost(const QString& text);
    void NoteFleetReach();
    void RetryFleet();

    StationSetup setup_;
    QStringList givenPorts_;
    std::shared_ptr<SerialPortSource> source_;
    QStringList presentAtStart_; // followed ports listed at the start and not gone since
    std::vector<std::unique_ptr<PortLine>> lines_;
    AppendFile log_;
    QString logPath_;
    struct Fleet {
        FleetList list;
        RowHistory history;
        std::map<int, QString> inUse; // row: the port loading it
        bool rowsOutSaid = false;
    };
    std::optional<Fleet> fleet_;
    std::unique_ptr<FleetClaims> fleetFile_;
    bool fleetFileRowsOutSaid_ = false;
    bool fleetReachableSaid_ = true;
    QTimer fleetRetry_; // while the fleet server is out of reach, or steps wait for it
    QTimer fleetBeat_;  // this station is alive, for the stations of other machines
    int held_ = 0;
    // The delivery list could not be written (open in a spreadsheet, say): its rows are kept,
    // and it is tried again until it is written.
    bool deliveryHeld_ = false;
    QTimer deliveryRetry_;
    bool logFailed_ = false;
    bool stopping_ = false;
    bool finished_ = false;
    int programmed_ = 0;
    int failed_ = 0;
};

// station FILE: checks the profile and the options, then runs until Ctrl+C.
int RunStation(const Invocation& call, Reporter& reporter);

} // namespace pttprog::cli
