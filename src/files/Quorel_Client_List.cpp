/*
 * A table model over the archive's readable client entries: column 0 shows the car number, columns
 * 1 to 8 show the values of the listed keys, and header texts come from the translated texts.
 * Rebuild resets the rows from the archive, Follow applies one archive change in place, and
 * Sort_By reorders the rows. row_of_ maps each entry to its row. Row_Of rebuilds it on demand,
 * removals and sorting mark it stale, and replacements, and appends while it is valid, keep it
 * current.
 */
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

// Only ASCII a to z are folded; other letters keep their case, so 'é' and 'É' still differ.
char16_t Fold(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

// Text order with ASCII letters compared without case.
bool Less_Ascii_Case(QStringView a, QStringView b)
{
    // "abc" comes before "ABD" because 'C' < 'D' after folding; when one text is the start of the
    // other, the shorter comes first.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = Fold(a.at(i).unicode());
        const char16_t y = Fold(b.at(i).unicode());
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

QStringView Column_View(const Client_Entry& entry, int column)
{
    // Column 0 is the car number, and columns 1 to 8 go through Column_Keys, which skips Car_Jet;
    // an absent key shows as empty.
    return column == 0 ? entry.Car_Num() : entry.Value_View(Column_Keys[column - 1]);
}

}   // namespace

const char* Client_List_Header_Key(int column)
{
    return column >= 0 && column < Client_List::Column_Count ? Header_Keys[column] : "";
}

Client_List::Client_List(QObject* parent) : QAbstractTableModel(parent) {}

void Client_List::Rebuild(const Client_Archive& archive)
{
    beginResetModel();
    rows_.clear();
    rows_.reserve(archive.Entries().size());
    // Unreadable entries are left out; the row map is only marked stale and is rebuilt on the next
    // Row_Of.
    for (const Client_Entry_Ptr& entry : archive.Entries())
        if (entry->Readable)
            rows_.push_back(entry);
    row_of_valid_ = false;
    endResetModel();
}

void Client_List::Clear()
{
    beginResetModel();
    rows_.clear();
    row_of_.clear();
    row_of_valid_ = false;
    endResetModel();
}

int Client_List::Row_Of(const Client_Entry* entry)
{
    // -1 means the entry has no row, for example an unreadable one.
    if (!row_of_valid_) {
        row_of_.clear();
        row_of_.reserve(qsizetype(rows_.size()));
        for (size_t i = 0; i < rows_.size(); ++i)
            row_of_.insert(rows_[i].get(), int(i));
        row_of_valid_ = true;
    }
    return row_of_.value(entry, -1);
}

void Client_List::Append(const std::vector<Client_Entry_Ptr>& entries)
{
    if (entries.empty())
        return;
    const int first = int(rows_.size());
    beginInsertRows(QModelIndex(), first, first + int(entries.size()) - 1);
    for (const Client_Entry_Ptr& entry : entries) {
        // A valid map is extended in place; a stale one will be rebuilt from rows_ anyway.
        if (row_of_valid_)
            row_of_.insert(entry.get(), int(rows_.size()));
        rows_.push_back(entry);
    }
    endInsertRows();
}

void Client_List::Follow(const Client_Archive_Change& change)
{
    std::vector<int> gone;
    std::vector<Client_Entry_Ptr> added;
    for (const auto& [old_entry, new_entry] : change.Replaced) {
        const int row = Row_Of(old_entry.get());
        // An old entry without a row has its replacement appended at the end, but only if that
        // replacement is readable.
        if (row < 0) {
            if (new_entry->Readable)
                added.push_back(new_entry);
            continue;
        }
        if (!new_entry->Readable) {
            gone.push_back(row);
            continue;
        }
        // A readable replacement takes over the old row in place, so only that row is redrawn and
        // rows around it do not move.
        row_of_.remove(old_entry.get());
        row_of_.insert(new_entry.get(), row);
        rows_[size_t(row)] = new_entry;
        Q_EMIT dataChanged(index(row, 0), index(row, Column_Count - 1));
    }
    for (const Client_Entry_Ptr& entry : change.Removed)
        if (const int row = Row_Of(entry.get()); row >= 0)
            gone.push_back(row);
    for (const Client_Entry_Ptr& entry : change.Added)
        if (entry->Readable)
            added.push_back(entry);
    // Rows are removed from the highest down, so each removal leaves the lower row numbers still
    // valid, and duplicates are dropped: gone {2, 5, 2} removes row 5 and then row 2.
    std::sort(gone.begin(), gone.end(), std::greater<int>());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    for (int row : gone) {
        beginRemoveRows(QModelIndex(), row, row);
        rows_.erase(rows_.begin() + row);
        endRemoveRows();
    }
    // Removals shifted the later rows, so the map is rebuilt on its next use.
    if (!gone.empty())
        row_of_valid_ = false;
    // Added after the removals, so the new rows are counted from the shortened list.
    Append(added);
}

void Client_List::Sort_By(int column)
{
    if (column < 0 || column >= Column_Count)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes, such as the selection, are recorded by entry and mapped to those
    // entries' new rows after sorting.
    const QModelIndexList before = persistentIndexList();
    std::vector<const Client_Entry*> held;
    held.reserve(size_t(before.size()));
    for (const QModelIndex& index : before)
        held.push_back(rows_[size_t(index.row())].get());
    // The first characters of each text, folded, in one array: most
    // comparisons end there without touching the entries.
    struct Sort_Key
    {
        std::array<char16_t, 12> Head{};
        quint32 Row = 0;
    };
    // Head holds up to twelve folded units, zero past the text, so "AB" sorts before "ABC" on the
    // head alone, as Less_Ascii_Case would order them.
    std::vector<Sort_Key> keys(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        const QStringView text = Column_View(*rows_[i], column);
        const qsizetype n = std::min<qsizetype>(text.size(), qsizetype(keys[i].Head.size()));
        for (qsizetype j = 0; j < n; ++j)
            keys[i].Head[size_t(j)] = Fold(text.at(j).unicode());
        keys[i].Row = quint32(i);
    }
    // Only equal heads fall back to the full comparison; the stable sort keeps rows with equal
    // texts in their previous order.
    std::stable_sort(keys.begin(), keys.end(), [this, column](const Sort_Key& a, const Sort_Key& b) {
        if (a.Head != b.Head)
            return a.Head < b.Head;
        return Less_Ascii_Case(Column_View(*rows_[a.Row], column), Column_View(*rows_[b.Row], column));
    });
    std::vector<Client_Entry_Ptr> sorted;
    sorted.reserve(rows_.size());
    for (const Sort_Key& key : keys)
        sorted.push_back(std::move(rows_[key.Row]));
    rows_ = std::move(sorted);
    row_of_valid_ = false;
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.push_back(index(Row_Of(held[size_t(i)]), before[i].column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QStringView Client_List::Cell_View(int row, int column) const
{
    // A row or column out of range gives an empty view.
    if (row < 0 || row >= int(rows_.size()) || column < 0 || column >= Column_Count)
        return {};
    return Column_View(*rows_[size_t(row)], column);
}

QString Client_List::Cell(int row, int column) const { return Cell_View(row, column).toString(); }

QString Client_List::Comment_Shown(int row) const { return Comments_Shown(Cell(row, Comments_Column)); }

int Client_List::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int Client_List::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Column_Count; }

QVariant Client_List::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // The display, accessible and tool-tip roles all give the full cell text.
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

// All header sections are announced as changed, so views call headerData again and get the new
// translation.
void Client_List::Texts_Changed() { Q_EMIT headerDataChanged(Qt::Horizontal, 0, Column_Count - 1); }
