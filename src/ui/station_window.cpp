#include "ui/station_window.h"

#include "ledger/ledger.h"
#include "protocol/messages.h"
#include "protocol/user_files.h"
#include "serial/serialports.h"
#include "ui/appearance.h"
#include "ui/choices.h"
#include "ui/cli_child.h"
#include "ui/fleet_model.h"
#include "ui/messagebox.h"
#include "ui/server_fleet_dialog.h"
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
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace pttprog {

namespace {

constexpr QSize kDefaultSize{960, 640};
constexpr qint64 kMostProfileBytes = 1024 * 1024; // as the command line reads one
const QColor kFailureColor(255, 150, 150);
// A list's row is free by this mark, not by the text shown for it.
constexpr int kRowFreeRole = Qt::UserRole;

QStandardItem* RowStateItem(const QString& text, bool free) {
    auto* item = new QStandardItem(text);
    item->setData(free, kRowFreeRole);
    return item;
}

// Read when shown: the language is installed after static initialisation.
QString FreeText() {
    return StationWindow::tr("空闲");
}
QString TakenText() {
    return StationWindow::tr("已用");
}
QString ProfileFilter() {
    return StationWindow::tr("配置 (*.json);;所有文件 (*)");
}
QString ListFilter() {
    return StationWindow::tr("号码表 (*.csv *.xlsx);;所有文件 (*)");
}
QString FleetFilter() {
    return StationWindow::tr("号码表 (*.fleet);;所有文件 (*)");
}
constexpr int kFleetRefreshMs = 1000; // the other stations' rows, as they take them

QSettings WindowSettings() {
    return QSettings(QStringLiteral("pttprog"), QStringLiteral("pttprog"));
}
const QString kSizeKey = QStringLiteral("station/size");
const QString kServerKey = QStringLiteral("station/server");
const QString kServerFleetKey = QStringLiteral("station/serverFleet");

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
    // Made at each call: the captions follow the language installed.
    const QMap<QString, QString> captions{
        {"main", StationWindow::tr("主参数")},   {"apn", QStringLiteral("APN")},
        {"gps", QStringLiteral("GPS")},          {"url", QStringLiteral("URL")},
        {"boot", StationWindow::tr("开机信息")}, {"dealer", StationWindow::tr("经销商密码")},
    };
    return captions.value(block, block);
}

// A profile's field as the main window and its dialogs name it; a field it does not know by its key.
QString FieldCaption(const QString& block, const QString& field) {
    const QMap<QString, QString> captions{
        {"main.ip", StationWindow::tr("服务器IP")},
        {"main.account", StationWindow::tr("账号")},
        {"main.password", StationWindow::tr("密码")},
        {"main.phone", StationWindow::tr("电话")},
        {"apn.name", StationWindow::tr("APN名称")},
        {"apn.password", StationWindow::tr("APN密码")},
        {"gps.mode", StationWindow::tr("GPS模式")},
        {"gps.address", StationWindow::tr("GPS服务器地址")},
        {"gps.serverPort", StationWindow::tr("GPS服务器端口")},
        {"gps.phone", StationWindow::tr("终端手机号")},
        {"gps.terminalId", StationWindow::tr("终端ID")},
        {"url.url", QStringLiteral("URL")},
        {"boot.line1", StationWindow::tr("开机信息1")},
        {"boot.line2", StationWindow::tr("开机信息2")},
        {"dealer.password", StationWindow::tr("经销商密码")},
    };
    return captions.value(block + QLatin1Char('.') + field, field);
}

// The station's steps by the command they run.
QString StepCaption(const QString& step) {
    if (step == QStringLiteral("load"))
        return StationWindow::tr("写入");
    if (step == QStringLiteral("verify"))
        return StationWindow::tr("校验");
    return step;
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
            lines << QStringLiteral("    %1 = %2")
                         .arg(FieldCaption(name, field.key()), ValueText(field.key(), field.value()));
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
        parts << StationWindow::tr("第%1行").arg(record.value("row").toInt());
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
        return StationWindow::tr("等待对讲机");
    if (state == QStringLiteral("programming"))
        return StationWindow::tr("正在写入");
    if (state == QStringLiteral("done"))
        return StationWindow::tr("完成, 请取下对讲机");
    QString text = state == QStringLiteral("failed") ? StationWindow::tr("失败, 请取下对讲机")
                                                     : StationWindow::tr("端口不能使用");
    // A radio's own failure is in its line of the table.
    if (!message.isEmpty() && event.value("event").toString() != QStringLiteral("radio"))
        text += QStringLiteral(": ") + message;
    return text;
}

QString ResultText(const QJsonObject& record) {
    if (Held(record))
        return StationWindow::tr("已有此配置, 未写入");
    if (record.value("ok").toBool())
        return StationWindow::tr("成功");
    QString text = StationWindow::tr("失败");
    const QString block = record.value("block").toString();
    text += block.isEmpty() ? QStringLiteral(" (%1)").arg(StepCaption(record.value("step").toString()))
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

void SetUpTable(QTableView* table, const char* name) {
    table->setObjectName(QString::fromLatin1(name));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
}

QTableWidget* AddTable(QWidget* parent, const char* name, const QStringList& headers) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    SetUpTable(table, name);
    return table;
}

// As wide as its columns, as tall as a few rows: a fleet's whole height would be the window's.
class FleetView : public QTableView {
public:
    using QTableView::QTableView;

protected:
    QSize viewportSizeHint() const override {
        constexpr int kRowsShown = 8;
        const QSize whole = QTableView::viewportSizeHint();
        return {whole.width(),
                std::min(whole.height(),
                         horizontalHeader()->height() + kRowsShown * verticalHeader()->defaultSectionSize())};
    }
};

QPushButton* AddLayoutButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

QLabel* AddLayoutLabel(QWidget* parent, const char* name, const QString& caption = {}) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText); // a child's or a radio's words are never markup here
    return label;
}

} // namespace

StationWindow::StationWindow(StationWindowSetup setup, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , access_(setup.access)
    , givenPorts_(std::move(setup.givenPorts))
    , ports_(std::move(setup.ports))
    , station_(new CliChild(this))
    , reader_(new CliChild(this))
    , creator_(new CliChild(this))
    , fleetTimer_(new QTimer(this))
    , listModel_(new QStandardItemModel(0, 3, this)) {
    setObjectName(QStringLiteral("StationWindow"));
    setWindowTitle(tr("批量写码"));
    setFont(SongtiFont(16));
    PaintFormBackground(this);
    createControls();
    connectHandlers();
    listPorts();
    showLogFile();
    resize(WindowSettings().value(kSizeKey, kDefaultSize.expandedTo(sizeHint())).toSize());
    KeepOnScreen(this);
    SetTabOrder({readFromRadioButton, openProfileButton, saveProfileAsButton, newFleetButton, openFleetButton,
                 serverFleetButton, closeFleetButton, portList, newPortsCheck, startButton, stopButton,
                 radioTable, openLogFolderButton, profileSummary, fleetTable});
    readFromRadioButton->setFocus();
    showBusy();
}

// The children are stopped and waited for by their own destructors; their ends are then no
// news to a window whose parts are gone.
StationWindow::~StationWindow() {
    for (const CliChild* child : {station_, reader_, creator_})
        disconnect(child, nullptr, this, nullptr);
}

void StationWindow::createControls() {
    profileGroup = new QGroupBox(tr("配置"), this);
    profileGroup->setObjectName(QStringLiteral("profileGroup"));
    readFromRadioButton = AddLayoutButton(profileGroup, "readFromRadioButton", tr("从对讲机读取"));
    openProfileButton = AddLayoutButton(profileGroup, "openProfileButton", tr("打开…"));
    saveProfileAsButton = AddLayoutButton(profileGroup, "saveProfileAsButton", tr("另存为…"));
    profileLabel = AddLayoutLabel(profileGroup, "profileLabel", tr("未选择配置"));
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

    fleetGroup = new QGroupBox(tr("号码表"), this);
    fleetGroup->setObjectName(QStringLiteral("fleetGroup"));
    newFleetButton = AddLayoutButton(fleetGroup, "newFleetButton", tr("新建…"));
    openFleetButton = AddLayoutButton(fleetGroup, "openFleetButton", tr("打开…"));
    serverFleetButton = AddLayoutButton(fleetGroup, "serverFleetButton", tr("服务器…"));
    closeFleetButton = AddLayoutButton(fleetGroup, "closeFleetButton", tr("不用号码表"));
    fleetEncodingBox = new QComboBox(fleetGroup);
    fleetEncodingBox->setObjectName(QStringLiteral("fleetEncodingBox"));
    fleetEncodingBox->addItem(tr("自动"), QString());
    fleetEncodingBox->addItem(QStringLiteral("UTF-8"), QStringLiteral("utf-8"));
    fleetEncodingBox->addItem(QStringLiteral("GBK"), QStringLiteral("gbk"));
    auto* fleetEncodingLabel = AddLayoutLabel(fleetGroup, "fleetEncodingLabel", tr("编码:"));
    fleetEncodingLabel->setBuddy(fleetEncodingBox);
    fleetLabel = AddLayoutLabel(fleetGroup, "fleetLabel", tr("不用号码表"));
    listModel_->setHorizontalHeaderLabels({tr("行"), tr("账号"), tr("状态")});
    fleetTable = new FleetView(fleetGroup);
    SetUpTable(fleetTable, "fleetTable");
    fleetTable->setModel(listModel_);
    // An account is shown whole: its last digits tell the rows apart. The widths are taken from
    // the rows in sight, never from a whole fleet.
    fleetTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    fleetTable->horizontalHeader()->setResizeContentsPrecision(0);
    fleetTable->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    nextRowLabel = AddLayoutLabel(fleetGroup, "nextRowLabel");
    auto* fleetLayout = new QVBoxLayout(fleetGroup);
    // Two buttons a row: more would widen the group and squeeze the ports.
    auto* fleetButtons = new QHBoxLayout;
    fleetButtons->addWidget(newFleetButton);
    fleetButtons->addWidget(openFleetButton);
    fleetButtons->addStretch();
    auto* moreFleetButtons = new QHBoxLayout;
    moreFleetButtons->addWidget(serverFleetButton);
    moreFleetButtons->addWidget(closeFleetButton);
    moreFleetButtons->addStretch();
    // A row of its own: beside the buttons it would widen the group and squeeze the ports.
    auto* fleetEncodingRow = new QHBoxLayout;
    fleetEncodingRow->addWidget(fleetEncodingLabel);
    fleetEncodingRow->addWidget(fleetEncodingBox);
    fleetEncodingRow->addStretch();
    fleetLayout->addLayout(fleetButtons);
    fleetLayout->addLayout(moreFleetButtons);
    fleetLayout->addLayout(fleetEncodingRow);
    fleetLayout->addWidget(fleetLabel);
    fleetLayout->addWidget(fleetTable);
    fleetLayout->addWidget(nextRowLabel);

    portGroup = new QGroupBox(tr("端口"), this);
    portGroup->setObjectName(QStringLiteral("portGroup"));
    portList = new QListWidget(portGroup);
    portList->setObjectName(QStringLiteral("portList"));
    portList->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents); // the names whole
    newPortsCheck = new QCheckBox(tr("新插入的端口"), portGroup);
    newPortsCheck->setObjectName(QStringLiteral("newPortsCheck"));
    auto* portLayout = new QVBoxLayout(portGroup);
    portLayout->addWidget(portList);
    portLayout->addWidget(newPortsCheck);

    startButton = AddLayoutButton(this, "startButton", tr("开始"));
    stopButton = AddLayoutButton(this, "stopButton", tr("停止"));
    programmedLabel = AddLayoutLabel(this, "programmedLabel");
    failedLabel = AddLayoutLabel(this, "failedLabel");
    statusLabel = AddLayoutLabel(this, "statusLabel");
    statusLabel->setWordWrap(true); // a long reason takes lines, not the screen's width
    noticeLabel = AddLayoutLabel(this, "noticeLabel");
    noticeLabel->setWordWrap(true);
    noticeLabel->setStyleSheet(QStringLiteral("color: #b00000;"));
    noticeLabel->hide();
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(startButton);
    runRow->addWidget(stopButton);
    runRow->addSpacing(24);
    runRow->addWidget(programmedLabel);
    runRow->addWidget(failedLabel);
    runRow->addSpacing(24);
    runRow->addWidget(statusLabel, 1);

    radioTable = AddTable(this, "radioTable",
                          {tr("时间"), tr("端口"), tr("版本"), tr("号码"), tr("结果"), tr("用时")});
    radioTable->horizontalHeader()->setStretchLastSection(false);
    radioTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    radioTable->horizontalHeader()->setSectionResizeMode(ResultColumn, QHeaderView::Stretch);

    logLabel = AddLayoutLabel(this, "logLabel");
    logLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path is cut (its tooltip holds it whole), not the window widened past the screen.
    logLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    openLogFolderButton = AddLayoutButton(this, "openLogFolderButton", tr("打开日志文件夹"));
    auto* logRow = new QHBoxLayout;
    logRow->addWidget(logLabel, 1);
    logRow->addWidget(openLogFolderButton);

    auto* run = new QWidget(this);
    auto* runLayout = new QVBoxLayout(run);
    runLayout->setContentsMargins({});
    runLayout->addLayout(runRow);
    runLayout->addWidget(noticeLabel);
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
    connect(newFleetButton, &QPushButton::clicked, this, &StationWindow::newFleet);
    connect(openFleetButton, &QPushButton::clicked, this, &StationWindow::openFleet);
    connect(serverFleetButton, &QPushButton::clicked, this, &StationWindow::openServerFleet);
    connect(closeFleetButton, &QPushButton::clicked, this, &StationWindow::closeFleet);
    connect(startButton, &QPushButton::clicked, this, &StationWindow::start);
    connect(stopButton, &QPushButton::clicked, this, &StationWindow::stop);
    connect(openLogFolderButton, &QPushButton::clicked, this, &StationWindow::openLogFolder);
    connect(newPortsCheck, &QCheckBox::toggled, this, &StationWindow::showBusy);
    connect(station_, &CliChild::Reported, this, &StationWindow::stationReported);
    connect(station_, &CliChild::Finished, this, &StationWindow::stationFinished);
    connect(reader_, &CliChild::Reported, this, [this](const QJsonObject& answer) { answer_ = answer; });
    connect(reader_, &CliChild::Finished, this, &StationWindow::readFinished);
    connect(creator_, &CliChild::Reported, this, [this](const QJsonObject& answer) { answer_ = answer; });
    connect(creator_, &CliChild::Finished, this, &StationWindow::createFinished);
    connect(fleetTimer_, &QTimer::timeout, this, &StationWindow::RefreshFleet);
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
    return !station_->Running() && !reader_->Running() && !creator_->Running();
}

// While a child runs, nothing that would change its work or start another one can be clicked.
void StationWindow::showBusy() {
    const bool running = station_->Running();
    for (QWidget* control :
         std::initializer_list<QWidget*>{newFleetButton, openFleetButton, serverFleetButton, closeFleetButton,
                                         fleetEncodingBox, newPortsCheck, startButton})
        control->setEnabled(idle());
    // A fleet holds its own profile: the window's is for a fleet being made, or a list.
    const bool ownProfile = fleetModel_ == nullptr;
    for (QWidget* control :
         std::initializer_list<QWidget*>{readFromRadioButton, openProfileButton, saveProfileAsButton})
        control->setEnabled(idle() && ownProfile);
    portList->setEnabled(idle() && !newPortsCheck->isChecked());
    stopButton->setEnabled(running && !station_->Interrupted());
}

void StationWindow::showCounts() {
    programmedLabel->setText(tr("成功: %1").arg(programmed_));
    failedLabel->setText(tr("失败: %1").arg(failed_));
}

// ----- the profile -----

void StationWindow::showProfile(const QString& path, const QByteArray& bytes, bool saved) {
    profilePath_ = path;
    profileBytes_ = bytes;
    profileSaved_ = saved;
    ShowFileName(profileLabel, saved ? path : QString(), tr("从对讲机读取 (未保存)"));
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
        ShowMessage(this, tr("找不到 pttprog-cli!"));
        return;
    }
    statusLabel->setText(tr("正在从对讲机读取…"));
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
        profileSummary->appendPlainText(tr("未包含 %1: %2")
                                            .arg(BlockCaption(leftOut.toObject().value("block").toString()),
                                                 leftOut.toObject().value("reason").toString()));
}

void StationWindow::openProfile() {
    const QString path = ChooseFile(this, FileChoice::Open, tr("打开配置"), ProfileFilter());
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMostProfileBytes) {
        ShowMessage(this, tr("无法读取配置文件: %1").arg(QDir::toNativeSeparators(path)));
        return;
    }
    const QByteArray bytes = file.readAll();
    if (!QJsonDocument::fromJson(bytes).object().value("blocks").isObject()) {
        ShowMessage(this, tr("不是配置文件: %1").arg(QDir::toNativeSeparators(path)));
        return;
    }
    showProfile(path, bytes, true);
}

void StationWindow::saveProfileAs() {
    if (profileBytes_.isEmpty()) {
        ShowMessage(this, tr("请先打开配置或者从对讲机读取!"));
        return;
    }
    const QString path = ChooseFile(this, FileChoice::Save, tr("另存配置"), ProfileFilter());
    if (!path.isEmpty())
        saveProfileTo(path);
}

// The profile holds passwords: readable by its owner only.
bool StationWindow::saveProfileTo(const QString& path) {
    QSaveFile file(path);
    const bool saved = file.open(QIODevice::WriteOnly) && file.setPermissions(kPrivateFilePermissions) &&
                       file.write(profileBytes_) == profileBytes_.size() && file.commit();
    if (!saved) {
        ShowMessage(this, tr("无法保存配置文件: %1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    showProfile(path, profileBytes_, true);
    return true;
}

// ----- the fleet -----

// A fleet from a list and the profile shown: fleet create checks every row as a station would,
// and its refusal names the line and the column.
void StationWindow::newFleet() {
    if (!idle())
        return;
    if (profileBytes_.isEmpty()) {
        ShowMessage(this, tr("请先打开配置或者从对讲机读取: 新的号码表用这个配置!"));
        return;
    }
    const QString list = ChooseFile(this, FileChoice::Open, tr("号码表的行从哪个文件来"), ListFilter());
    if (list.isEmpty())
        return;
    const QString fleet = ChooseFile(this, FileChoice::Save, tr("新号码表保存为"), FleetFilter());
    if (fleet.isEmpty())
        return;
    QStringList arguments{QStringLiteral("--json"),    QStringLiteral("fleet"),
                          QStringLiteral("create"),    fleet,
                          QStringLiteral("--list"),    list,
                          QStringLiteral("--profile"), QStringLiteral("-")};
    if (const QString encoding = fleetEncodingBox->currentData().toString(); !encoding.isEmpty())
        arguments << QStringLiteral("--encoding") << encoding;
    answer_ = {};
    newFleetPath_ = fleet;
    // The profile goes on standard input: what was shown and checked here is what the fleet holds.
    if (!creator_->Start(arguments, {}, profileBytes_)) {
        ShowMessage(this, tr("找不到 pttprog-cli!"));
        return;
    }
    statusLabel->setText(tr("正在建立号码表…"));
    showBusy();
}

void StationWindow::createFinished(int exitCode) {
    showBusy();
    statusLabel->clear();
    if (closeWhenStopped_) {
        close();
        return;
    }
    if (exitCode != 0) {
        ShowMessage(this, tr("号码表没有建立:\n%1").arg(RefusalText(answer_, creator_->Errors())));
        return;
    }
    useFleet(newFleetPath_, {});
}

// A fleet file, or a list the station reads with its log (kept beside the list).
void StationWindow::openFleet() {
    const QString path = ChooseFile(this, FileChoice::Open, tr("打开号码表"),
                                    tr("号码表 (*.fleet *.csv *.xlsx);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    if (ledger::IsFleetFile(path))
        useFleet(path, {});
    else
        useList(path);
}

void StationWindow::openServerFleet() {
    if (!ledger::HasServerSupport()) {
        ShowMessage(this, tr("这个版本不能连接号码表服务器。"));
        return;
    }
    QSettings settings = WindowSettings();
    const QString server = settings.value(kServerKey, qEnvironmentVariable("PTTPROG_SERVER")).toString();
    auto* dialog = new ServerFleetDialog(server, settings.value(kServerFleetKey).toString(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // A password in the address would reach the station's command line and its log.
        if (ledger::ServerUriHasPassword(dialog->Server())) {
            ShowMessage(this, tr("服务器地址里有密码: 命令行和日志都会看到它。请去掉密码, 写在 "
                                 "PostgreSQL 的密码文件里, 或者环境变量 PGPASSWORD 里。"));
            return;
        }
        QSettings kept = WindowSettings();
        kept.setValue(kServerKey, dialog->Server());
        kept.setValue(kServerFleetKey, dialog->Fleet());
        useFleet(dialog->Fleet(), dialog->Server());
    });
    dialog->open();
}

// The window reads the fleet through the ledger itself, as the station does: a page of rows
// on each refresh is all it asks, where the command line's status would print every row.
void StationWindow::useFleet(const QString& path, const QString& server) {
    if (!idle())
        return;
    auto model = std::make_unique<FleetModel>([path, server] {
        return server.isEmpty() ? ledger::OpenFileLedger(path) : ledger::OpenServerLedger(server, path);
    });
    if (const auto error = model->Refresh()) {
        ShowMessage(this, tr("无法打开号码表: %1").arg(error->text));
        return;
    }
    dropFleet();
    model->setParent(this);
    fleetKind_ = server.isEmpty() ? FleetKind::File : FleetKind::Server;
    fleetPath_ = path;
    fleetServer_ = server;
    fleetModel_ = model.release();
    fleetTable->setModel(fleetModel_);
    if (server.isEmpty())
        ShowFileName(fleetLabel, path, {});
    else
        fleetLabel->setText(tr("%1 (服务器)").arg(fleetModel_->Info().name));
    fleetLabel->setToolTip(server.isEmpty() ? QDir::toNativeSeparators(path) : server);
    showFleetProfile();
    showNextRow();
    fleetTimer_->start(kFleetRefreshMs);
    showLogFile();
    showBusy();
}

void StationWindow::useList(const QString& path) {
    dropFleet();
    fleetKind_ = FleetKind::List;
    fleetPath_ = path;
    ShowFileName(fleetLabel, path, {});
    nextRowLabel->setText(tr("开始后显示各行的状态"));
    showLogFile();
}

void StationWindow::closeFleet() {
    dropFleet();
    ShowFileName(fleetLabel, {}, tr("不用号码表"));
    nextRowLabel->clear();
    showLogFile();
}

void StationWindow::dropFleet() {
    fleetTimer_->stop();
    fleetTable->setModel(listModel_);
    listModel_->setRowCount(0);
    if (fleetModel_) {
        delete fleetModel_;
        fleetModel_ = nullptr;
        // The window's own profile again.
        ShowFileName(profileLabel, profileSaved_ ? profilePath_ : QString(),
                     profileBytes_.isEmpty() ? tr("未选择配置") : tr("从对讲机读取 (未保存)"));
        profileSummary->setPlainText(ProfileSummary(QJsonDocument::fromJson(profileBytes_).object()));
    }
    fleetKind_ = FleetKind::None;
    fleetPath_.clear();
    fleetServer_.clear();
    showBusy();
}

// What every radio of the fleet gets, but for its row's own values.
void StationWindow::showFleetProfile() {
    profileLabel->setText(tr("号码表 %1 的配置").arg(fleetModel_->Info().name));
    profileLabel->setToolTip(QStringLiteral("sha256 %1").arg(fleetModel_->Info().sha256));
    profileSummary->setPlainText(
        ProfileSummary(QJsonDocument::fromJson(fleetModel_->Info().profile).object()));
}

void StationWindow::RefreshFleet() {
    if (!fleetModel_)
        return;
    if (const auto error = fleetModel_->Refresh()) {
        nextRowLabel->setText(tr("号码表读不到: %1").arg(error->text));
        return;
    }
    showNextRow();
}

void StationWindow::showLogFile() {
    logFile_ = LogFileFor(fleetKind_ == FleetKind::List ? fleetPath_ : QString());
    logLabel->setText(tr("日志: %1").arg(QDir::toNativeSeparators(logFile_)));
    logLabel->setToolTip(QDir::toNativeSeparators(logFile_));
}

// The station's rows as it read them from its log at the start: each row's account and whether
// a radio has taken it.
void StationWindow::showFleet(const QJsonObject& event) {
    const QJsonArray rows = event.value("table").toArray();
    listModel_->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows[i].toObject();
        listModel_->setItem(i, 0, new QStandardItem(QString::number(row.value("row").toInt())));
        listModel_->setItem(i, 1, new QStandardItem(row.value("account").toString()));
        const bool taken = row.value("taken").toBool();
        listModel_->setItem(i, 2, RowStateItem(taken ? TakenText() : FreeText(), !taken));
    }
    showNextRow();
}

// A list's row as the station reported it; a fleet's rows are read from the fleet instead.
void StationWindow::showFleetRow(const QJsonObject& event, const QString& state, bool free) {
    if (fleetModel_) {
        RefreshFleet();
        return;
    }
    const int row = event.value("row").toInt();
    if (row < 1 || row > listModel_->rowCount())
        return;
    listModel_->setItem(row - 1, 2, RowStateItem(state, free));
    showNextRow();
}

// The row the next radio gets: a fleet's lowest free row, a list's first free one.
void StationWindow::showNextRow() {
    if (fleetModel_) {
        const auto& next = fleetModel_->NextFree();
        nextRowLabel->setText(next ? tr("下一行: 第%1行 %2").arg(next->row).arg(next->account)
                              : fleetModel_->rowCount() > 0 ? tr("号码表已用完")
                                                            : QString());
        return;
    }
    for (int i = 0; i < listModel_->rowCount(); ++i)
        if (listModel_->item(i, 2) && listModel_->item(i, 2)->data(kRowFreeRole).toBool()) {
            nextRowLabel->setText(tr("下一行: 第%1行 %2").arg(i + 1).arg(listModel_->item(i, 1)->text()));
            return;
        }
    nextRowLabel->setText(listModel_->rowCount() > 0 ? tr("号码表已用完") : QString());
}

// Said under the run until what it is about is over; several at once, one a line.
void StationWindow::setNotice(const QString& kind, const QString& text) {
    if (text.isEmpty())
        notices_.remove(kind);
    else
        notices_.insert(kind, text);
    showNotices();
}

void StationWindow::showNotices() {
    noticeLabel->setText(notices_.values().join('\n'));
    noticeLabel->setVisible(!notices_.isEmpty());
}

// The delivery list held by another program: the dealer closes it there, and nothing is lost
// meanwhile. Cleared once the station has written it.
void StationWindow::noteHeldFile(const QJsonObject& event) {
    const QString path = QDir::toNativeSeparators(event.value("path").toString());
    const bool held = event.value("event").toString() == QStringLiteral("fileHeld");
    heldDelivery_ = held ? path : QString();
    setNotice(QStringLiteral("delivery"),
              held ? tr("交付清单 %1 写不进去, 可能在别的程序 (比如电子表格) 里打开着: 请关闭它。"
                        "各行都保留着, 关闭后就写入。")
                         .arg(path)
                   : QString());
}

// ----- the run -----

void StationWindow::start() {
    if (!idle())
        return;
    // A fleet holds its own profile.
    if (!fleetModel_ && profileBytes_.isEmpty()) {
        ShowMessage(this, tr("请先打开配置或者从对讲机读取!"));
        return;
    }
    if (access_->dealerPassword().isEmpty()) {
        ShowMessage(this, msg::kDealerPasswordEmpty);
        return;
    }
    const QStringList ports = tickedPorts();
    if (!newPortsCheck->isChecked() && ports.isEmpty()) {
        ShowMessage(this, tr("请勾选端口或者新插入的端口!"));
        return;
    }
    // The log records the profile by its path: a profile read from a radio is saved first.
    if (!fleetModel_ && !profileSaved_) {
        const QString path = ChooseFile(this, FileChoice::Save, tr("另存配置"), ProfileFilter());
        if (path.isEmpty() || !saveProfileTo(path))
            return;
    }
    showLogFile(); // a new day, a new log
    const QString list = fleetKind_ == FleetKind::List ? fleetPath_ : QString();
    MakeLogFolder(logFile_, list);

    QStringList arguments{QStringLiteral("--json"), QStringLiteral("station")};
    if (!fleetModel_)
        arguments << profilePath_;
    arguments << QStringLiteral("--log") << logFile_;
    if (!newPortsCheck->isChecked())
        for (const QString& port : ports)
            arguments << QStringLiteral("--port") << port;
    if (!fleetPath_.isEmpty())
        arguments << QStringLiteral("--fleet") << fleetPath_;
    if (!fleetServer_.isEmpty())
        arguments << QStringLiteral("--server") << fleetServer_;
    if (const QString encoding = fleetEncodingBox->currentData().toString();
        !list.isEmpty() && !encoding.isEmpty())
        arguments << QStringLiteral("--encoding") << encoding;

    started_ = false;
    summarized_ = false;
    answer_ = {};
    portStates_.clear();
    note_.clear();
    notices_.clear();
    heldDelivery_.clear();
    givenBack_.clear();
    showNotices();
    programmed_ = 0;
    failed_ = 0;
    radioTable->setRowCount(0);
    showCounts();
    if (!station_->Start(arguments, access_->dealerPassword())) {
        ShowMessage(this, tr("找不到 pttprog-cli!"));
        return;
    }
    statusLabel->setText(tr("正在启动…"));
    showBusy();
}

void StationWindow::stop() {
    station_->Interrupt();
    statusLabel->setText(tr("正在停止…"));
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
        statusLabel->setText(tr("运行中"));
    } else if (kind == QStringLiteral("fleet")) {
        showFleet(event);
    } else if (kind == QStringLiteral("loading") && event.contains("row")) {
        showFleetRow(event, tr("写入中 %1").arg(port));
    } else if (kind == QStringLiteral("returned")) {
        givenBack_.insert(event.value("row").toInt());
        showFleetRow(event, FreeText(), true);
    } else if (kind == QStringLiteral("fleetServer")) {
        setNotice(kind, event.value("reachable").toBool()
                            ? QString()
                            : tr("号码表服务器连接不上，正在重试：%1").arg(event.value("detail").toString()));
    } else if (kind == QStringLiteral("fileHeld") || kind == QStringLiteral("fileFree")) {
        noteHeldFile(event);
    } else if (kind == QStringLiteral("rowsOut")) {
        note_ = tr("号码表已用完, 不再写入新的对讲机");
        showPortStates();
    } else if (kind == QStringLiteral("radio")) {
        addRadio(event);
        // A row given back is free again, whatever became of the radio that had it.
        if (event.contains("row") && !givenBack_.remove(event.value("row").toInt()))
            showFleetRow(event, Held(event) || event.value("ok").toBool() ? TakenText() : tr("失败"));
    } else if (kind == QStringLiteral("stopping")) {
        const QStringList finishing = event.value("finishing").toVariant().toStringList();
        statusLabel->setText(finishing.isEmpty()
                                 ? tr("正在停止…")
                                 : tr("正在停止: 等待 %1 写完").arg(finishing.join(QStringLiteral(", "))));
    } else if (kind == QStringLiteral("summary")) {
        summarized_ = true;
        portStates_.clear();
        QString text = tr("已停止: 成功 %1, 失败 %2")
                           .arg(event.value("programmed").toInt())
                           .arg(event.value("failed").toInt());
        if (event.value("held").toInt() > 0)
            text += tr(", 已有配置 %1").arg(event.value("held").toInt());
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
                 RadioTextShown(record.value("version").toString().trimmed()), RowText(record),
                 ResultText(record),
                 QStringLiteral("%1 s").arg(record.value("seconds").toDouble(), 0, 'f', 1)},
                ok ? QString()
                   : tr("%1 (退出码 %2)")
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
            item->setToolTip(PlainToolTip(failure));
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
    const QString unknown = tr("结果未知: 批量写码意外停止");
    for (const QJsonObject& event : std::as_const(portStates_)) {
        if (event.value("state").toString() != QStringLiteral("programming"))
            continue;
        const qint64 seconds = QDateTime::fromString(event.value("time").toString(), Qt::ISODate)
                                   .secsTo(QDateTime::currentDateTime());
        addRadioRow({ClockText(event.value("time")), event.value("port").toString(),
                     RadioTextShown(event.value("version").toString().trimmed()), RowText(event), unknown,
                     QStringLiteral("%1 s").arg(seconds)},
                    QStringLiteral("%1 (%2)").arg(unknown, how));
        if (event.contains("row"))
            showFleetRow(event, tr("结果未知"));
    }
    portStates_.clear();
    note_.clear();
    const QString text = tr("批量写码意外停止 (%1)").arg(how);
    statusLabel->setText(text);
    const QString errors = station_->Errors().trimmed();
    ShowMessage(this, tr("%1\n正在写入的对讲机结果未知, 请检查后再用。").arg(text) +
                          (errors.isEmpty() ? QString() : QStringLiteral("\n") + errors));
}

void StationWindow::stationFinished(int exitCode) {
    showBusy();
    if (!started_ && station_->Interrupted()) {
        statusLabel->clear(); // stopped before it started: nothing was refused
    } else if (!started_ && answer_.value("unwritable").toString() == QStringLiteral("log")) {
        statusLabel->clear();
        ShowMessage(this, tr("日志文件 %1 写不进去: 如果别的程序打开着它, 请在那里关闭它, 再点开始。\n%2")
                              .arg(QDir::toNativeSeparators(answer_.value("path").toString()),
                                   answer_.value("message").toString()));
    } else if (!started_) {
        statusLabel->clear();
        const QString refusal = RefusalText(answer_, station_->Errors());
        ShowMessage(this, refusal.isEmpty() ? tr("批量写码没有启动 (退出码 %1)").arg(exitCode) : refusal);
    } else if (!summarized_) {
        stationDied();
    } else if (!heldDelivery_.isEmpty()) {
        ShowMessage(this, tr("交付清单 %1 还没有写入: 请在打开它的程序里关闭它。各行都在日志里, "
                             "下次开始时写入。")
                              .arg(heldDelivery_));
    } else if (!station_->Errors().trimmed().isEmpty() && !closeWhenStopped_) {
        // The station stopped on its own (a profile every radio refuses), or its log failed.
        ShowMessage(this, station_->Errors().trimmed());
    }
    if (closeWhenStopped_)
        close();
}

void StationWindow::openLogFolder() {
    MakeLogFolder(logFile_, fleetKind_ == FleetKind::List ? fleetPath_ : QString());
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(logFile_).path()));
}

// A running station is stopped as by Ctrl+C, after asking, and the window closes once it has
// ended: the radios in progress finish and are recorded, and no child is left behind.
void StationWindow::closeEvent(QCloseEvent* event) {
    if (station_->Running() || reader_->Running() || creator_->Running()) {
        event->ignore();
        if (closeWhenStopped_)
            return;
        if (station_->Running() && !AskYesNo(this, tr("批量写码正在运行。停止并关闭窗口?")))
            return;
        closeWhenStopped_ = true;
        station_->Interrupt();
        reader_->Interrupt();
        creator_->Interrupt();
        statusLabel->setText(tr("正在停止…"));
        showBusy();
        return;
    }
    closeWhenStopped_ = false;
    WindowSettings().setValue(kSizeKey, size());
    QWidget::closeEvent(event);
}

} // namespace pttprog
