#pragma once
// A fleet's rows for the station window, read from the fleet itself: a page at a time, as the
// view asks for the rows it shows, so that a fleet of 100,000 rows costs what a screenful does.
// Read again on Refresh, the rows other stations (other benches of a server fleet) take included.

#include "ledger/ledger.h"

#include <QAbstractTableModel>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pttprog {

class FleetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { RowColumn, AccountColumn, StateColumn, BenchColumn, ColumnCount };

    // How the fleet is opened, once now and again whenever it cannot be read: a fleet server
    // restarted, or a connection cut, is reached anew.
    using Opener = std::function<ledger::Result<std::unique_ptr<ledger::Ledger>>()>;

    explicit FleetModel(Opener open, QObject* parent = nullptr);
    ~FleetModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Reads the fleet's size and next free row again, and drops the rows read so far: the view
    // reads the ones it shows anew. The error, when the fleet could not be read nor opened again.
    std::optional<ledger::Error> Refresh();
    const ledger::FleetInfo& Info() const { return info_; }
    // The row the next radio gets: the lowest free one. Nothing when no row is free.
    const std::optional<ledger::RowView>& NextFree() const { return nextFree_; }

    // A row's state as the window names it.
    static QString StateText(ledger::RowState state);

private:
    const ledger::RowView* RowAt(int index) const;
    std::optional<ledger::Error> Read();

    Opener open_;
    std::unique_ptr<ledger::Ledger> fleet_;
    ledger::FleetInfo info_;
    std::optional<ledger::RowView> nextFree_;
    // Pages read since the last refresh, by their first row's index; a few screenfuls at most.
    mutable std::map<int, std::vector<ledger::RowView>> pages_;
};

} // namespace pttprog
