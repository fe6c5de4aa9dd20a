#include "files/Quorel_Client_List.h"

#include "config/Quorel_Config_Texts.h"
#include "language/Quorel_Text.h"

#include <algorithm>

namespace {

// The file keys of columns 1 to 8.
constexpr int Column_Keys[Client_List::Column_Count - 1] = {
    Client_Car_Model, Client_Car_Engine,  Client_Date_Save,    Client_Date_Mounting,
    Client_User_Name, Client_User_Phone, Client_User_Address, Client_Car_Comments};

constexpr const char* Header_Keys[Client_List::Column_Count] = {
    "Button_DTB_Car_Num",   "Button_DTB_Car_Model", "Button_DTB_Car_Engine",    "Button_DTB_Save_Date",
    "Button_DTB_Mounting_Date", "Button_DTB_User_Name", "Button_DTB_User_Phone", "Button_DTB_User_Address",
    "Label_DTB_Comments"};

char16_t Fold(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

// Text order with ASCII letters compared without case.
bool Less_Ascii_Case(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = Fold(a.at(i).unicode());
        const char16_t y = Fold(b.at(i).unicode());
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

}   // namespace

const char* Client_List_Header_Key(int column)
{
    return column >= 0 && column < Client_List::Column_Count ? Header_Keys[column] : "";
}

Client_List::Client_List(QObject* parent) : QAbstractTableModel(parent) {}

void Client_List::Rebuild(Client_Archive& archive, const QString& folder)
{
    beginResetModel();
    rows_.clear();
    const std::vector<const Client_Entry*> entries = archive.List(folder);
    rows_.reserve(entries.size());
    for (const Client_Entry* entry : entries) {
        if (!entry->Readable)
            continue;
        Row row;
        row.Car_Num = entry->Car_Num;
        for (int c = 0; c < Column_Count - 1; ++c)
            row.Columns[size_t(c)] = entry->Value[size_t(Column_Keys[c])];
        rows_.push_back(std::move(row));
    }
    endResetModel();
}

void Client_List::Clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void Client_List::Sort_By(int column)
{
    if (column < 0 || column >= Column_Count)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::stable_sort(rows_.begin(), rows_.end(), [column](const Row& a, const Row& b) {
        return column == 0 ? Less_Ascii_Case(a.Car_Num, b.Car_Num)
                           : Less_Ascii_Case(a.Columns[size_t(column - 1)], b.Columns[size_t(column - 1)]);
    });
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString Client_List::Cell(int row, int column) const
{
    if (row < 0 || row >= int(rows_.size()) || column < 0 || column >= Column_Count)
        return QString();
    return column == 0 ? rows_[size_t(row)].Car_Num : rows_[size_t(row)].Columns[size_t(column - 1)];
}

QString Client_List::Comment_Shown(int row) const { return Comments_Shown(Cell(row, Comments_Column)); }

int Client_List::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int Client_List::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Column_Count; }

QVariant Client_List::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
        return Cell(index.row(), index.column());
    return {};
}

QVariant Client_List::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    return Text(QLatin1String(Client_List_Header_Key(section)));
}

void Client_List::Texts_Changed() { Q_EMIT headerDataChanged(Qt::Horizontal, 0, Column_Count - 1); }
