/*
 * Holds one month's task rows and answers the grid's questions about them. Column 0 gives the
 * title, and column n gives the cell DAYGROUP[n - 1] of the row. show, clear and takeRows each
 * replace the rows inside a model reset, so a view never keeps indexes into rows that are gone.
 * The headings and the first day are copied from a TimeLineMonth in show and stay until the next
 * show.
 */
#include "views/TimeLineModel.h"

#include "runtime/Picture.h"
#include "runtime/window/WindowEngine.h"

#include <QBrush>

#include <utility>

namespace orvalis {

TimeLineModel::TimeLineModel(QObject* parent) : QAbstractTableModel(parent) {}

// Takes the rows by value, so a caller can move in the vector that readTimeLine filled.
void TimeLineModel::show(const TimeLineMonth& month, std::vector<TimeLineRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    firstDay_ = month.firstDay();
    monthHeading_ = month.heading();
    for (int n = 1; n <= TimeLineDays; ++n)
        dayHeadings_[std::size_t(n - 1)] = month.dayHeading(n);
    endResetModel();
    // The reset is followed by an explicit header signal for sections 0 to 31, so the month
    // heading and day numbers are drawn again too.
    emit headerDataChanged(Qt::Horizontal, 0, TimeLineDays);
}

void TimeLineModel::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

// The rows leave the model empty, and readTimeLine reuses their storage for the next month.
std::vector<TimeLineRow> TimeLineModel::takeRows() {
    beginResetModel();
    std::vector<TimeLineRow> rows = std::exchange(rows_, {});
    endResetModel();
    return rows;
}

int TimeLineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int TimeLineModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : TimeLineDays + 1;
}

QVariant TimeLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const TimeLineRow& row = rows_[std::size_t(index.row())];
    // The title column gives the list background and the default text colour for all four colour
    // roles, so its selected row looks like its normal one apart from the focus frame.
    if (index.column() == TitleColumn) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return row.TASKTITLE;
        case NormalBackgroundRole:
        case SelectedBackgroundRole:
            return TimeLineBackground;
        case NormalForegroundRole:
        case SelectedForegroundRole:
            return DefaultColor;
        default:
            return {};
        }
    }
    const int n = index.column();
    const TimeLineCell& cell = row.DAYGROUP[std::size_t(n - 1)];
    switch (role) {
    case Qt::DisplayRole:
        return cell.DAY == QLatin1Char(' ') ? QString() : QString(cell.DAY);
    case Qt::ToolTipRole:
    // The day is worked out from the first day: column 1 gives firstDay_, and column 31 of a
    // 30-day month gives the first of the next month. A weekend cell is checked before "working",
    // because its black bar colour also differs from the background.
    case Qt::AccessibleTextRole: {
        static const Picture longDate = *Picture::fromText(QStringLiteral("D4"));
        const bool runs = cell.NORMALBG != TimeLineBackground;
        const bool weekend = cell.DAY == QLatin1Char('S');
        return QStringLiteral("%1: %2%3")
            .arg(row.TASKTITLE, longDate.format(qint64(firstDay_ + n - 1)),
                 weekend ? QStringLiteral(", weekend")
                 : runs  ? QStringLiteral(", working")
                         : QString());
    }
    case Qt::BackgroundRole:
        return QBrush(colorFromValue(cell.NORMALBG));
    case Qt::ForegroundRole:
        return QBrush(colorFromValue(cell.NORMALFG));
    case Qt::TextAlignmentRole:
        // The last column is left-aligned, the others centred.
        return int(n == TimeLineDays ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    case NormalForegroundRole:
        return cell.NORMALFG;
    case NormalBackgroundRole:
        return cell.NORMALBG;
    case SelectedForegroundRole:
        return cell.SELECTEDFG;
    case SelectedBackgroundRole:
        return cell.SELECTEDBG;
    default:
        return {};
    }
}

QVariant TimeLineModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section > TimeLineDays)
        return {};
    // Every day column has the same group heading, the month's; the grid draws only the first day
    // column's over the whole band.
    if (role == GroupHeadingRole)
        return section == TitleColumn ? QStringLiteral("Task Title") : monthHeading_;
    if (role == Qt::DisplayRole)
        return section == TitleColumn ? QString() : dayHeadings_[std::size_t(section - 1)];
    if (role == Qt::TextAlignmentRole)
        return int(section == TitleColumn || section == TimeLineDays
                       ? Qt::AlignLeft | Qt::AlignVCenter
                       : Qt::AlignCenter);
    return {};
}

Qt::ItemFlags TimeLineModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace orvalis
