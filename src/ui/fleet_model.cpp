/*
 * Shows a fleet ledger as a four-column table. Rows are fetched lazily, in pages of 200 as the
 * view asks for them, and at most 16 pages are cached. Refresh reads the fleet's size and next
 * free row again through Read, and reopens the ledger with the opener when the open one cannot be
 * read. Read announces any rows added, drops every cached page and signals that all cells changed,
 * so the view calls data again and RowAt fetches fresh pages. Failed and unknown rows get their
 * own background colours, and failed rows get a tooltip with the block and message.
 */
#include "ui/fleet_model.h"

#include "ui/messagebox.h"

#include <QBrush>
#include <QColor>

namespace pttprog {

namespace {

constexpr int kPageRows = 200;
constexpr size_t kMostPages = 16; // scrolled further, the pages read first are read again

const QColor kFailedColor(255, 150, 150);
const QColor kUnknownColor(255, 220, 130);

// "host" without the boot the claim was made in.
QString MachineOf(const QString& host) {
    // For example, "bench1/3" gives "bench1"; a host with no slash is returned whole.
    return host.section('/', 0, 0);
}

QString BenchText(const ledger::RowView& row) {
    if (row.state == ledger::RowState::Free)
        return {};
    // trimmed drops the separating space when either part is empty, so a row with an empty port
    // shows only the machine.
    return QStringLiteral("%1 %2").arg(MachineOf(row.host), row.port).trimmed();
}

QString FailureText(const ledger::RowView& row) {
    if (row.state != ledger::RowState::Failed)
        return {};
    return row.block.isEmpty() ? row.message : QStringLiteral("%1: %2").arg(row.block, row.message);
}

} // namespace

FleetModel::FleetModel(Opener open, QObject* parent)
    : QAbstractTableModel(parent)
    , open_(std::move(open)) {}

FleetModel::~FleetModel() = default;

QString FleetModel::StateText(ledger::RowState state) {
    switch (state) {
    case ledger::RowState::Free:
        return tr("空闲");
    case ledger::RowState::Loading:
        return tr("写入中");
    case ledger::RowState::Programmed:
        return tr("已写入");
    case ledger::RowState::Failed:
        return tr("失败");
    case ledger::RowState::Unknown:
        return tr("结果未知");
    }
    return {};
}

int FleetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : info_.rows;
}

int FleetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FleetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case RowColumn:
        return tr("行");
    case AccountColumn:
        return tr("账号");
    case StateColumn:
        return tr("状态");
    case BenchColumn:
        return tr("工位");
    default:
        return {};
    }
}

QVariant FleetModel::data(const QModelIndex& index, int role) const {
    // Before the first successful Refresh there is no fleet, so every cell is empty and RowAt is
    // never reached.
    const ledger::RowView* row = index.isValid() && fleet_ ? RowAt(index.row()) : nullptr;
    if (!row)
        return {};
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case RowColumn:
            return row->row;
        case AccountColumn:
            return row->account;
        case StateColumn:
            return StateText(row->state);
        case BenchColumn:
            return BenchText(*row);
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole)
        return PlainToolTip(FailureText(*row));
    if (role == Qt::BackgroundRole && row->state == ledger::RowState::Failed)
        return QBrush(kFailedColor);
    if (role == Qt::BackgroundRole && row->state == ledger::RowState::Unknown)
        return QBrush(kUnknownColor);
    return {};
}

// A row the fleet could not give (it failed meanwhile) shows empty until the next refresh.
const ledger::RowView* FleetModel::RowAt(int index) const {
    // Rounds down to the page's first index: with 200-row pages, index 437 lies in the page
    // starting at 400, at offset 37.
    const int first = index - index % kPageRows;
    auto page = pages_.find(first);
    if (page == pages_.end()) {
        // RowsFrom is given first + 1, so the view's index 0 is asked for as the fleet's row 1.
        auto rows = fleet_->RowsFrom(first + 1, kPageRows);
        // A failed read caches nothing, so the next request for this page asks the fleet again.
        if (std::holds_alternative<ledger::Error>(rows))
            return nullptr;
        // Once 16 pages are held, all of them are dropped rather than only the oldest, and the
        // view's later requests read them anew.
        if (pages_.size() >= kMostPages)
            pages_.clear();
        page = pages_.emplace(first, std::move(std::get<std::vector<ledger::RowView>>(rows))).first;
    }
    const auto at = static_cast<size_t>(index - first);
    // The last page may hold fewer than 200 rows; indexes past its end give null and show empty.
    return at < page->second.size() ? &page->second[at] : nullptr;
}

std::optional<ledger::Error> FleetModel::Refresh() {
    // An open fleet that reads without error ends the refresh here. Otherwise it is opened again
    // once and read once more, and the caller gets that later error.
    if (fleet_)
        if (!Read())
            return std::nullopt;
    auto opened = open_();
    // When reopening fails, the previous fleet_ stays in place and the error is returned.
    if (auto* error = std::get_if<ledger::Error>(&opened))
        return *error;
    fleet_ = std::move(std::get<std::unique_ptr<ledger::Ledger>>(opened));
    return Read();
}

std::optional<ledger::Error> FleetModel::Read() {
    auto info = fleet_->Info();
    if (auto* error = std::get_if<ledger::Error>(&info))
        return *error;
    auto next = fleet_->NextFree();
    if (auto* error = std::get_if<ledger::Error>(&next))
        return *error;
    nextFree_ = std::get<std::optional<ledger::RowView>>(next);
    const int rows = std::get<ledger::FleetInfo>(info).rows;
    // Rows are only ever added after the last.
    if (rows > info_.rows) {
        // info_ is replaced between begin and end so rowCount reports the new size when the view
        // updates; for example, 1,000 rows growing to 1,200 inserts indexes 1000 to 1199.
        beginInsertRows({}, info_.rows, rows - 1);
        info_ = std::get<ledger::FleetInfo>(info);
        pages_.clear();
        endInsertRows();
    } else {
        info_ = std::get<ledger::FleetInfo>(info);
    }
    pages_.clear();
    // An empty fleet emits nothing, since index(-1, ...) would not be a valid range end.
    if (info_.rows > 0)
        emit dataChanged(index(0, 0), index(info_.rows - 1, ColumnCount - 1));
    return std::nullopt;
}

} // namespace pttprog
