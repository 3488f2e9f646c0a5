#include "ui/station_window.h"

#include "protocol/messages.h"
#include "protocol/user_files.h"
#include "serial/serialports.h"
#include "ui/appearance.h"
#include "ui/choices.h"
#include "ui/cli_child.h"
#include "ui/messagebox.h"
#include "ui/window_exchange.h"
#include "ui/window_placement.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

namespace pttprog {

namespace {

constexpr QSize kDefaultSize{960, 640};
constexpr qint64 kMostProfileBytes = 1024 * 1024; // as the command line reads one
const QColor kFailureColor(255, 150, 150);
const QString kFree = QStringLiteral("空闲");
const QString kTaken = QStringLiteral("已用");
const QString kProfileFilter = QStringLiteral("配置 (*.json);;所有文件 (*)");

QSettings WindowSettings() {
    return QSettings(QStringLiteral("pttprog"), QStringLiteral("pttprog"));
}
const QString kSizeKey = QStringLiteral("station/size");

// Beside the backups the command line keeps, so that a dealer finds the records of a day's
// work in one folder; one file per day.
QString DefaultLogFile() {
    const QString folder = DataHome() + QStringLiteral("/pttprog/station");
    return folder +
           QStringLiteral("/station-%1.log").arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

// A fleet's log is its record of the rows handed out, kept for as long as the list is: beside
// the list, whatever the day, so that no row goes out twice on another day. The station keeps
// its delivery list beside the log.
QString LogFileFor(const QString& fleet) {
    if (fleet.isEmpty())
        return DefaultLogFile();
    const QFileInfo list(fleet);
    return list.dir().filePath(list.completeBaseName() + QStringLiteral(".log"));
}

// The daily logs' folder is this program's own; a fleet list's folder is the dealer's, left as
// it is but for making it when missing.
void MakeLogFolder(const QString& logFile, const QString& fleet) {
    const QString folder = QFileInfo(logFile).path();
    if (fleet.isEmpty())
        MakeOwnFolder(folder);
    else
        MakePrivateFolder(folder);
}

QString BlockCaption(const QString& block) {
    static const QMap<QString, QString> captions{
        {"main", QStringLiteral("主参数")},   {"apn", QStringLiteral("APN")},
        {"gps", QStringLiteral("GPS")},       {"url", QStringLiteral("URL")},
        {"boot", QStringLiteral("开机信息")}, {"dealer", QStringLiteral("经销商密码")},
    };
    return captions.value(block, block);
}

// A password is never shown, in any block.
QString ValueText(const QString& field, const QJsonValue& value) {
    if (field.contains(QStringLiteral("password"), Qt::CaseInsensitive))
        return QStringLiteral("******");
    return value.toVariant().toString();
}

// What the profile sets, block by block in the radio's order, as a dealer checks it before starting.
QString ProfileSummary(const QJsonObject& profile) {
    static const QStringList kOrder{"main", "apn", "gps", "url", "boot", "dealer"};
    const QJsonObject blocks = profile.value("blocks").toObject();
    QStringList names = kOrder;
    names.removeIf([&blocks](const QString& name) { return !blocks.contains(name); });
    for (const QString& name : blocks.keys())
        if (!kOrder.contains(name))
            names << name;
    QStringList lines;
    for (const QString& name : names) {
        lines << BlockCaption(name) + QStringLiteral(":");
        const QJsonObject fields = blocks.value(name).toObject();
        for (auto field = fields.begin(); field != fields.end(); ++field)
            lines << QStringLiteral("    %1 = %2").arg(field.key(), ValueText(field.key(), field.value()));
    }
    return lines.join('\n');
}

// The station's or save's own words for why it did not do its work.
QString RefusalText(const QJsonObject& answer, const QString& errors) {
    QString text = answer.value("message").toString();
    const QString detail = answer.value("detail").toString();
    if (!detail.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + detail;
    if (text.isEmpty())
        text = errors.trimmed();
    return text;
}

QString ClockText(const QJsonValue& isoTime) {
    return QDateTime::fromString(isoTime.toString(), Qt::ISODate)
        .toLocalTime()
        .toString(QStringLiteral("HH:mm:ss"));
}

// A fleet list's row and account, when the station took one for the radio.
QString RowText(const QJsonObject& record) {
    QStringList parts;
    if (record.contains("row"))
        parts << QStringLiteral("第%1行").arg(record.value("row").toInt());
    if (record.contains("account"))
        parts << record.value("account").toString();
    return parts.join(' ');
}

bool Held(const QJsonObject& record) {
    return record.value("result").toString() == QStringLiteral("held");
}

// What the dealer is to do at a port, by the state the station gives it.
QString PortStateText(const QJsonObject& event) {
    const QString state = event.value("state").toString();
    const QString message = event.value("message").toString();
    if (state == QStringLiteral("waiting"))
        return QStringLiteral("等待对讲机");
    if (state == QStringLiteral("programming"))
        return QStringLiteral("正在写入");
    if (state == QStringLiteral("done"))
        return QStringLiteral("完成, 请取下对讲机");
    QString text = state == QStringLiteral("failed") ? QStringLiteral("失败, 请取下对讲机")
                                                     : QStringLiteral("端口不能使用");
    // A radio's own failure is in its line of the table.
    if (!message.isEmpty() && event.value("event").toString() != QStringLiteral("radio"))
        text += QStringLiteral(": ") + message;
    return text;
}

QString ResultText(const QJsonObject& record) {
    if (Held(record))
        return QStringLiteral("已有此配置, 未写入");
    if (record.value("ok").toBool())
        return QStringLiteral("成功");
    QString text = QStringLiteral("失败");
    const QString block = record.value("block").toString();
    text += block.isEmpty() ? QStringLiteral(" (%1)").arg(record.value("step").toString())
                            : QStringLiteral(" (%1)").arg(BlockCaption(block));
    const QString message = record.value("message").toString();
    if (!message.isEmpty())
        text += QStringLiteral(": ") + message;
    return text;
}

// A file by its name, the whole path in the tooltip: a long path would push the controls below
// it about; without a file, the text instead.
void ShowFileName(QLabel* label, const QString& path, const QString& withoutFile) {
    label->setText(path.isEmpty() ? withoutFile : QFileInfo(path).fileName());
    label->setToolTip(QDir::toNativeSeparators(path));
}

QTableWidget* AddTable(QWidget* parent, const char* name, const QStringList& headers) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

QPushButton* AddLayoutButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

QLabel* AddLayoutLabel(QWidget* parent, const char* name, const QString& caption = {}) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

StationWindow::StationWindow(StationWindowSetup setup, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , access_(setup.access)
    , givenPorts_(std::move(setup.givenPorts))
    , ports_(std::move(setup.ports))
    , station_(new CliChild(this))
    , reader_(new CliChild(this)) {
    setObjectName(QStringLiteral("StationWindow"));
    setWindowTitle(QStringLiteral("批量写码"));
    setFont(SongtiFont(16));
    PaintFormBackground(this);
    createControls();
    connectHandlers();
    listPorts();
    showLogFile();
    resize(WindowSettings().value(kSizeKey, kDefaultSize.expandedTo(sizeHint())).toSize());
    KeepOnScreen(this);
    SetTabOrder({readFromRadioButton, openProfileButton, saveProfileAsButton, openFleetButton,
                 closeFleetButton, portList, newPortsCheck, startButton, stopButton, radioTable,
                 openLogFolderButton, profileSummary, fleetTable});
    readFromRadioButton->setFocus();
    showBusy();
}

// The children are stopped and waited for by their own destructors.
StationWindow::~StationWindow() = default;

void StationWindow::createControls() {
    profileGroup = new QGroupBox(QStringLiteral("配置"), this);
    profileGroup->setObjectName(QStringLiteral("profileGroup"));
    readFromRadioButton =
        AddLayoutButton(profileGroup, "readFromRadioButton", QStringLiteral("从对讲机读取"));
    openProfileButton = AddLayoutButton(profileGroup, "openProfileButton", QStringLiteral("打开…"));
    saveProfileAsButton = AddLayoutButton(profileGroup, "saveProfileAsButton", QStringLiteral("另存为…"));
    profileLabel = AddLayoutLabel(profileGroup, "profileLabel", QStringLiteral("未选择配置"));
    profileSummary = new QPlainTextEdit(profileGroup);
    profileSummary->setObjectName(QStringLiteral("profileSummary"));
    profileSummary->setReadOnly(true);
    auto* profileButtons = new QHBoxLayout;
    profileButtons->addWidget(readFromRadioButton);
    profileButtons->addWidget(openProfileButton);
    profileButtons->addWidget(saveProfileAsButton);
    auto* profileLayout = new QVBoxLayout(profileGroup);
    profileLayout->addLayout(profileButtons);
    profileLayout->addWidget(profileLabel);
    profileLayout->addWidget(profileSummary);

    fleetGroup = new QGroupBox(QStringLiteral("号码表"), this);
    fleetGroup->setObjectName(QStringLiteral("fleetGroup"));
    openFleetButton = AddLayoutButton(fleetGroup, "openFleetButton", QStringLiteral("打开…"));
    closeFleetButton = AddLayoutButton(fleetGroup, "closeFleetButton", QStringLiteral("不用号码表"));
    fleetEncodingBox = new QComboBox(fleetGroup);
    fleetEncodingBox->setObjectName(QStringLiteral("fleetEncodingBox"));
    fleetEncodingBox->addItem(QStringLiteral("自动"), QString());
    fleetEncodingBox->addItem(QStringLiteral("UTF-8"), QStringLiteral("utf-8"));
    fleetEncodingBox->addItem(QStringLiteral("GBK"), QStringLiteral("gbk"));
    auto* fleetEncodingLabel = AddLayoutLabel(fleetGroup, "fleetEncodingLabel", QStringLiteral("编码:"));
    fleetEncodingLabel->setBuddy(fleetEncodingBox);
    fleetLabel = AddLayoutLabel(fleetGroup, "fleetLabel", QStringLiteral("不用号码表"));
    fleetTable = AddTable(fleetGroup, "fleetTable",
                          {QStringLiteral("行"), QStringLiteral("账号"), QStringLiteral("状态")});
    // An account is shown whole: its last digits tell the rows apart.
    fleetTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    fleetTable->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    nextRowLabel = AddLayoutLabel(fleetGroup, "nextRowLabel");
    auto* fleetLayout = new QVBoxLayout(fleetGroup);
    auto* fleetButtons = new QHBoxLayout;
    fleetButtons->addWidget(openFleetButton);
    fleetButtons->addWidget(closeFleetButton);
    fleetButtons->addStretch();
    // A row of its own: beside the buttons it would widen the group and squeeze the ports.
    auto* fleetEncodingRow = new QHBoxLayout;
    fleetEncodingRow->addWidget(fleetEncodingLabel);
    fleetEncodingRow->addWidget(fleetEncodingBox);
    fleetEncodingRow->addStretch();
    fleetLayout->addLayout(fleetButtons);
    fleetLayout->addLayout(fleetEncodingRow);
    fleetLayout->addWidget(fleetLabel);
    fleetLayout->addWidget(fleetTable);
    fleetLayout->addWidget(nextRowLabel);

    portGroup = new QGroupBox(QStringLiteral("端口"), this);
    portGroup->setObjectName(QStringLiteral("portGroup"));
    portList = new QListWidget(portGroup);
    portList->setObjectName(QStringLiteral("portList"));
    portList->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents); // the names whole
    newPortsCheck = new QCheckBox(QStringLiteral("新插入的端口"), portGroup);
    newPortsCheck->setObjectName(QStringLiteral("newPortsCheck"));
    auto* portLayout = new QVBoxLayout(portGroup);
    portLayout->addWidget(portList);
    portLayout->addWidget(newPortsCheck);

    startButton = AddLayoutButton(this, "startButton", QStringLiteral("开始"));
    stopButton = AddLayoutButton(this, "stopButton", QStringLiteral("停止"));
    programmedLabel = AddLayoutLabel(this, "programmedLabel");
    failedLabel = AddLayoutLabel(this, "failedLabel");
    statusLabel = AddLayoutLabel(this, "statusLabel");
    statusLabel->setWordWrap(true); // a long reason takes lines, not the screen's width
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(startButton);
    runRow->addWidget(stopButton);
    runRow->addSpacing(24);
    runRow->addWidget(programmedLabel);
    runRow->addWidget(failedLabel);
    runRow->addSpacing(24);
    runRow->addWidget(statusLabel, 1);

    radioTable = AddTable(this, "radioTable",
                          {QStringLiteral("时间"), QStringLiteral("端口"), QStringLiteral("版本"),
                           QStringLiteral("号码"), QStringLiteral("结果"), QStringLiteral("用时")});
    radioTable->horizontalHeader()->setStretchLastSection(false);
    radioTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    radioTable->horizontalHeader()->setSectionResizeMode(ResultColumn, QHeaderView::Stretch);

    logLabel = AddLayoutLabel(this, "logLabel");
    logLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path is cut (its tooltip holds it whole), not the window widened past the screen.
    logLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    openLogFolderButton = AddLayoutButton(this, "openLogFolderButton", QStringLiteral("打开日志文件夹"));
    auto* logRow = new QHBoxLayout;
    logRow->addWidget(logLabel, 1);
    logRow->addWidget(openLogFolderButton);

    auto* run = new QWidget(this);
    auto* runLayout = new QVBoxLayout(run);
    runLayout->setContentsMargins({});
    runLayout->addLayout(runRow);
    runLayout->addWidget(radioTable);
    arrangeParts(run, logRow);
    showCounts();
}

// The groups side by side above the run, split so that the dealer can give each the room it
// needs; the whole scrolls on a screen too small for even their least sizes.
void StationWindow::arrangeParts(QWidget* run, QLayout* logRow) {
    auto* groups = new QSplitter(Qt::Horizontal, this);
    groups->setChildrenCollapsible(false);
    groups->addWidget(profileGroup);
    groups->addWidget(fleetGroup);
    groups->addWidget(portGroup);
    groups->setStretchFactor(0, 1); // the ports and the fleet list keep the room their texts need
    groups->setStretchFactor(1, 0);
    groups->setStretchFactor(2, 0);

    auto* parts = new QSplitter(Qt::Vertical, this);
    parts->setChildrenCollapsible(false);
    parts->addWidget(groups);
    parts->addWidget(run);

    auto* content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->addWidget(parts, 1);
    contentLayout->addLayout(logRow);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(scroll);
}

void StationWindow::connectHandlers() {
    connect(readFromRadioButton, &QPushButton::clicked, this, &StationWindow::readFromRadio);
    connect(openProfileButton, &QPushButton::clicked, this, &StationWindow::openProfile);
    connect(saveProfileAsButton, &QPushButton::clicked, this, &StationWindow::saveProfileAs);
    connect(openFleetButton, &QPushButton::clicked, this, &StationWindow::openFleet);
    connect(closeFleetButton, &QPushButton::clicked, this, &StationWindow::closeFleet);
    connect(startButton, &QPushButton::clicked, this, &StationWindow::start);
    connect(stopButton, &QPushButton::clicked, this, &StationWindow::stop);
    connect(openLogFolderButton, &QPushButton::clicked, this, &StationWindow::openLogFolder);
    connect(newPortsCheck, &QCheckBox::toggled, this, &StationWindow::showBusy);
    connect(station_, &CliChild::Reported, this, &StationWindow::stationReported);
    connect(station_, &CliChild::Finished, this, &StationWindow::stationFinished);
    connect(reader_, &CliChild::Reported, this, [this](const QJsonObject& answer) { answer_ = answer; });
    connect(reader_, &CliChild::Finished, this, &StationWindow::readFinished);
    if (ports_)
        connect(ports_.get(), &SerialPortSource::Changed, this, &StationWindow::listPorts);
}

// The ticks stay with their ports as the list changes.
void StationWindow::listPorts() {
    const QStringList ticked = tickedPorts();
    portList->clear();
    const QStringList system = ports_ ? ports_->SerialPorts() : QStringList();
    for (const QString& port : ComposePortList(givenPorts_, system)) {
        const QString description = ports_ ? ports_->Description(port) : QString();
        auto* item = new QListWidgetItem(
            description.isEmpty() ? port : port + QStringLiteral("  ") + description, portList);
        item->setData(Qt::UserRole, port);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(ticked.contains(port) ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList StationWindow::tickedPorts() const {
    QStringList ticked;
    for (int i = 0; i < portList->count(); ++i)
        if (portList->item(i)->checkState() == Qt::Checked)
            ticked << portList->item(i)->data(Qt::UserRole).toString();
    return ticked;
}

bool StationWindow::StationRunning() const {
    return station_->Running();
}

QString StationWindow::LogFile() const {
    return logFile_;
}

qint64 StationWindow::StationProcessId() const {
    return station_->ProcessId();
}

bool StationWindow::idle() const {
    return !station_->Running() && !reader_->Running();
}

// While a child runs, nothing that would change its work or start another one can be clicked.
void StationWindow::showBusy() {
    const bool running = station_->Running();
    for (QWidget* control : std::initializer_list<QWidget*>{
             readFromRadioButton, openProfileButton, saveProfileAsButton, openFleetButton, closeFleetButton,
             fleetEncodingBox, newPortsCheck, startButton})
        control->setEnabled(idle());
    portList->setEnabled(idle() && !newPortsCheck->isChecked());
    stopButton->setEnabled(running && !station_->Interrupted());
}

void StationWindow::showCounts() {
    programmedLabel->setText(QStringLiteral("成功: %1").arg(programmed_));
    failedLabel->setText(QStringLiteral("失败: %1").arg(failed_));
}

// ----- the profile -----

void StationWindow::showProfile(const QString& path, const QByteArray& bytes, bool saved) {
    profilePath_ = path;
    profileBytes_ = bytes;
    profileSaved_ = saved;
    ShowFileName(profileLabel, saved ? path : QString(), QStringLiteral("从对讲机读取 (未保存)"));
    profileSummary->setPlainText(ProfileSummary(QJsonDocument::fromJson(bytes).object()));
}

void StationWindow::readFromRadio() {
    if (!idle())
        return;
    if (!PortAndDealerPasswordGiven(*access_)) {
        ShowMessage(this, msg::kReadPrecheck);
        return;
    }
    readFolder_ = std::make_unique<QTemporaryDir>();
    answer_ = {};
    const QString file = readFolder_->filePath(QStringLiteral("profile.json"));
    if (!reader_->Start({QStringLiteral("--json"), QStringLiteral("--port"), access_->chosenPort(),
                         QStringLiteral("save"), file},
                        access_->dealerPassword())) {
        ShowMessage(this, QStringLiteral("找不到 pttprog-cli!"));
        return;
    }
    statusLabel->setText(QStringLiteral("正在从对讲机读取…"));
    showBusy();
}

void StationWindow::readFinished(int exitCode) {
    showBusy();
    statusLabel->clear();
    if (closeWhenStopped_) {
        close();
        return;
    }
    const QString file = readFolder_->filePath(QStringLiteral("profile.json"));
    QFile read(file);
    if (exitCode != 0 || !read.open(QIODevice::ReadOnly)) {
        ShowMessage(this, RefusalText(answer_, reader_->Errors()));
        return;
    }
    showProfile(file, read.readAll(), false);
    // What the radio held no usable value for (an erased block, say) is not in the profile.
    for (const QJsonValue& leftOut : answer_.value("leftOut").toArray())
        profileSummary->appendPlainText(QStringLiteral("未包含 %1: %2")
                                            .arg(BlockCaption(leftOut.toObject().value("block").toString()),
                                                 leftOut.toObject().value("reason").toString()));
}

void StationWindow::openProfile() {
    const QString path = ChooseFile(this, FileChoice::Open, QStringLiteral("打开配置"), kProfileFilter);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMostProfileBytes) {
        ShowMessage(this, QStringLiteral("无法读取配置文件: %1").arg(QDir::toNativeSeparators(path)));
        return;
    }
    const QByteArray bytes = file.readAll();
    if (!QJsonDocument::fromJson(bytes).object().value("blocks").isObject()) {
        ShowMessage(this, QStringLiteral("不是配置文件: %1").arg(QDir::toNativeSeparators(path)));
        return;
    }
    showProfile(path, bytes, true);
}

void StationWindow::saveProfileAs() {
    if (profileBytes_.isEmpty()) {
        ShowMessage(this, QStringLiteral("请先打开配置或者从对讲机读取!"));
        return;
    }
    const QString path = ChooseFile(this, FileChoice::Save, QStringLiteral("另存配置"), kProfileFilter);
    if (!path.isEmpty())
        saveProfileTo(path);
}

// The profile holds passwords: readable by its owner only.
bool StationWindow::saveProfileTo(const QString& path) {
    QSaveFile file(path);
    const bool saved = file.open(QIODevice::WriteOnly) && file.setPermissions(kPrivateFilePermissions) &&
                       file.write(profileBytes_) == profileBytes_.size() && file.commit();
    if (!saved) {
        ShowMessage(this, QStringLiteral("无法保存配置文件: %1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    showProfile(path, profileBytes_, true);
    return true;
}

// ----- the fleet list -----

void StationWindow::openFleet() {
    const QString path = ChooseFile(this, FileChoice::Open, QStringLiteral("打开号码表"),
                                    QStringLiteral("号码表 (*.csv *.xlsx);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    fleetPath_ = path;
    ShowFileName(fleetLabel, path, {});
    fleetTable->setRowCount(0);
    nextRowLabel->setText(QStringLiteral("开始后显示各行的状态"));
    showLogFile();
}

void StationWindow::closeFleet() {
    fleetPath_.clear();
    ShowFileName(fleetLabel, {}, QStringLiteral("不用号码表"));
    fleetTable->setRowCount(0);
    nextRowLabel->clear();
    showLogFile();
}

void StationWindow::showLogFile() {
    logFile_ = LogFileFor(fleetPath_);
    logLabel->setText(QStringLiteral("日志: ") + QDir::toNativeSeparators(logFile_));
    logLabel->setToolTip(QDir::toNativeSeparators(logFile_));
}

// The station's rows as it read them from its log at the start: each row's account and whether
// a radio has taken it.
void StationWindow::showFleet(const QJsonObject& event) {
    const QJsonArray rows = event.value("table").toArray();
    fleetTable->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows[i].toObject();
        fleetTable->setItem(i, 0, new QTableWidgetItem(QString::number(row.value("row").toInt())));
        fleetTable->setItem(i, 1, new QTableWidgetItem(row.value("account").toString()));
        fleetTable->setItem(i, 2, new QTableWidgetItem(row.value("taken").toBool() ? kTaken : kFree));
    }
    showNextRow();
}

void StationWindow::showFleetRow(const QJsonObject& event, const QString& state) {
    const int row = event.value("row").toInt();
    if (row < 1 || row > fleetTable->rowCount())
        return;
    fleetTable->setItem(row - 1, 2, new QTableWidgetItem(state));
    showNextRow();
}

// The first free row is the one the next radio gets.
void StationWindow::showNextRow() {
    for (int i = 0; i < fleetTable->rowCount(); ++i)
        if (fleetTable->item(i, 2) && fleetTable->item(i, 2)->text() == kFree) {
            nextRowLabel->setText(
                QStringLiteral("下一行: 第%1行 %2").arg(i + 1).arg(fleetTable->item(i, 1)->text()));
            return;
        }
    nextRowLabel->setText(fleetTable->rowCount() > 0 ? QStringLiteral("号码表已用完") : QString());
}

// ----- the run -----

void StationWindow::start() {
    if (!idle())
        return;
    if (profileBytes_.isEmpty()) {
        ShowMessage(this, QStringLiteral("请先打开配置或者从对讲机读取!"));
        return;
    }
    if (access_->dealerPassword().isEmpty()) {
        ShowMessage(this, msg::kDealerPasswordEmpty);
        return;
    }
    const QStringList ports = tickedPorts();
    if (!newPortsCheck->isChecked() && ports.isEmpty()) {
        ShowMessage(this, QStringLiteral("请勾选端口或者新插入的端口!"));
        return;
    }
    // The log records the profile by its path: a profile read from a radio is saved first.
    if (!profileSaved_) {
        const QString path = ChooseFile(this, FileChoice::Save, QStringLiteral("另存配置"), kProfileFilter);
        if (path.isEmpty() || !saveProfileTo(path))
            return;
    }
    showLogFile(); // a new day, a new log
    MakeLogFolder(logFile_, fleetPath_);

    QStringList arguments{QStringLiteral("--json"), QStringLiteral("station"), profilePath_,
                          QStringLiteral("--log"), logFile_};
    if (!newPortsCheck->isChecked())
        for (const QString& port : ports)
            arguments << QStringLiteral("--port") << port;
    if (!fleetPath_.isEmpty())
        arguments << QStringLiteral("--fleet") << fleetPath_;
    if (const QString encoding = fleetEncodingBox->currentData().toString();
        !fleetPath_.isEmpty() && !encoding.isEmpty())
        arguments << QStringLiteral("--encoding") << encoding;

    started_ = false;
    summarized_ = false;
    answer_ = {};
    portStates_.clear();
    note_.clear();
    programmed_ = 0;
    failed_ = 0;
    radioTable->setRowCount(0);
    showCounts();
    if (!station_->Start(arguments, access_->dealerPassword())) {
        ShowMessage(this, QStringLiteral("找不到 pttprog-cli!"));
        return;
    }
    statusLabel->setText(QStringLiteral("正在启动…"));
    showBusy();
}

void StationWindow::stop() {
    station_->Interrupt();
    statusLabel->setText(QStringLiteral("正在停止…"));
    showBusy();
}

void StationWindow::stationReported(const QJsonObject& event) {
    const QString kind = event.value("event").toString();
    const QString port = event.value("port").toString();
    if (event.contains("state") && !port.isEmpty())
        notePortState(event);
    if (kind.isEmpty()) {
        answer_ = event; // a refusal, printed instead of the start
    } else if (kind == QStringLiteral("start")) {
        started_ = true;
        statusLabel->setText(QStringLiteral("运行中"));
    } else if (kind == QStringLiteral("fleet")) {
        showFleet(event);
    } else if (kind == QStringLiteral("loading") && event.contains("row")) {
        showFleetRow(event, QStringLiteral("写入中 ") + port);
    } else if (kind == QStringLiteral("returned")) {
        showFleetRow(event, kFree);
    } else if (kind == QStringLiteral("rowsOut")) {
        note_ = QStringLiteral("号码表已用完, 不再写入新的对讲机");
        showPortStates();
    } else if (kind == QStringLiteral("radio")) {
        addRadio(event);
        if (event.contains("row"))
            showFleetRow(event, Held(event) || event.value("ok").toBool() ? kTaken : QStringLiteral("失败"));
    } else if (kind == QStringLiteral("stopping")) {
        const QStringList finishing = event.value("finishing").toVariant().toStringList();
        statusLabel->setText(
            finishing.isEmpty()
                ? QStringLiteral("正在停止…")
                : QStringLiteral("正在停止: 等待 %1 写完").arg(finishing.join(QStringLiteral(", "))));
    } else if (kind == QStringLiteral("summary")) {
        summarized_ = true;
        portStates_.clear();
        QString text = QStringLiteral("已停止: 成功 %1, 失败 %2")
                           .arg(event.value("programmed").toInt())
                           .arg(event.value("failed").toInt());
        if (event.value("held").toInt() > 0)
            text += QStringLiteral(", 已有配置 %1").arg(event.value("held").toInt());
        statusLabel->setText(text);
    }
}

// Each port with what the dealer is to do there, the radio in progress kept for the table
// should the station end without reporting it.
void StationWindow::notePortState(const QJsonObject& event) {
    portStates_.insert(event.value("port").toString(), event);
    showPortStates();
}

void StationWindow::showPortStates() {
    QStringList parts;
    if (!note_.isEmpty())
        parts << note_;
    for (auto port = portStates_.begin(); port != portStates_.end(); ++port)
        parts << QStringLiteral("%1: %2").arg(port.key(), PortStateText(port.value()));
    statusLabel->setText(parts.join(QStringLiteral("    ")));
}

void StationWindow::addRadio(const QJsonObject& record) {
    const bool ok = Held(record) || record.value("ok").toBool();
    if (!Held(record))
        ++(ok ? programmed_ : failed_);
    showCounts();
    addRadioRow({ClockText(record.value("time")), record.value("port").toString(),
                 record.value("version").toString().trimmed(), RowText(record), ResultText(record),
                 QStringLiteral("%1 s").arg(record.value("seconds").toDouble(), 0, 'f', 1)},
                ok ? QString()
                   : QStringLiteral("%1 (exit %2)")
                         .arg(record.value("meaning").toString())
                         .arg(record.value("exitCode").toInt()));
}

// A row in red, with why in its tooltip, when failure says why.
void StationWindow::addRadioRow(const QStringList& cells, const QString& failure) {
    const int row = radioTable->rowCount();
    radioTable->insertRow(row);
    for (int column = 0; column < cells.size(); ++column) {
        auto* item = new QTableWidgetItem(cells[column]);
        if (!failure.isEmpty()) {
            item->setBackground(kFailureColor);
            item->setToolTip(failure);
        }
        radioTable->setItem(row, column, item);
    }
    radioTable->scrollToBottom();
    if (!failure.isEmpty())
        QApplication::beep(); // calls the dealer back to the bench
}

// The station ended without its summary: killed, or crashed. The radios it was writing are
// listed with their outcome unknown; the dealer checks them (verify) before they leave.
void StationWindow::stationDied() {
    const QString how = station_->EndText();
    const QString unknown = QStringLiteral("结果未知: 批量写码意外停止");
    for (const QJsonObject& event : std::as_const(portStates_)) {
        if (event.value("state").toString() != QStringLiteral("programming"))
            continue;
        const qint64 seconds = QDateTime::fromString(event.value("time").toString(), Qt::ISODate)
                                   .secsTo(QDateTime::currentDateTime());
        addRadioRow({ClockText(event.value("time")), event.value("port").toString(),
                     event.value("version").toString().trimmed(), RowText(event), unknown,
                     QStringLiteral("%1 s").arg(seconds)},
                    QStringLiteral("%1 (%2)").arg(unknown, how));
        if (event.contains("row"))
            showFleetRow(event, QStringLiteral("结果未知"));
    }
    portStates_.clear();
    note_.clear();
    const QString text = QStringLiteral("批量写码意外停止 (%1)").arg(how);
    statusLabel->setText(text);
    const QString errors = station_->Errors().trimmed();
    ShowMessage(this, text + QStringLiteral("\n正在写入的对讲机结果未知, 请检查后再用。") +
                          (errors.isEmpty() ? QString() : QStringLiteral("\n") + errors));
}

void StationWindow::stationFinished(int exitCode) {
    showBusy();
    if (!started_ && station_->Interrupted()) {
        statusLabel->clear(); // stopped before it started: nothing was refused
    } else if (!started_) {
        statusLabel->clear();
        const QString refusal = RefusalText(answer_, station_->Errors());
        ShowMessage(this,
                    refusal.isEmpty() ? QStringLiteral("批量写码没有启动 (exit %1)").arg(exitCode) : refusal);
    } else if (!summarized_) {
        stationDied();
    } else if (!station_->Errors().trimmed().isEmpty() && !closeWhenStopped_) {
        // The station stopped on its own (a profile every radio refuses), or its log failed.
        ShowMessage(this, station_->Errors().trimmed());
    }
    if (closeWhenStopped_)
        close();
}

void StationWindow::openLogFolder() {
    MakeLogFolder(logFile_, fleetPath_);
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(logFile_).path()));
}

// A running station is stopped as by Ctrl+C, after asking, and the window closes once it has
// ended: the radios in progress finish and are recorded, and no child is left behind.
void StationWindow::closeEvent(QCloseEvent* event) {
    if (station_->Running() || reader_->Running()) {
        event->ignore();
        if (closeWhenStopped_)
            return;
        if (station_->Running() && !AskYesNo(this, QStringLiteral("批量写码正在运行。停止并关闭窗口?")))
            return;
        closeWhenStopped_ = true;
        station_->Interrupt();
        reader_->Interrupt();
        statusLabel->setText(QStringLiteral("正在停止…"));
        showBusy();
        return;
    }
    closeWhenStopped_ = false;
    WindowSettings().setValue(kSizeKey, size());
    QWidget::closeEvent(event);
}

} // namespace pttprog
