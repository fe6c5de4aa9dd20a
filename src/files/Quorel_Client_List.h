#pragma once

#include "files/Quorel_Client_Archive.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

#include <vector>

// The rows of the clients database: one per readable client file, the car
// number as caption and eight columns (model, engine, save date,
// installation date, name, phone, address, comments). The comments column
// is never shown; it feeds the comments box. The rows are the archive's
// kept entries; a change the archive reports updates them in place.
class Client_List : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int Column_Count = 9;
    static constexpr int Comments_Column = 8;

    explicit Client_List(QObject* parent = nullptr);

    // Rows from the kept clients in listing order; the sort order is lost.
    void Rebuild(const Client_Archive& archive);
    void Clear();
    // Follows one change of the archive: changed rows in place, new ones
    // at the end, gone ones removed.
    void Follow(const Client_Archive_Change& change);
    // Ascending by one column, ASCII letters compared without case; rows
    // that compare equal keep their order. There is no descending order.
    void Sort_By(int column);

    const std::vector<Client_Entry_Ptr>& Rows() const { return rows_; }
    // The comment of a row with its line breaks restored.
    QString Comment_Shown(int row) const;
    // The cell's text: the caption in column 0.
    QString Cell(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Header texts changed (language).
    void Texts_Changed();

private:
    QStringView Cell_View(int row, int column) const;
    int Row_Of(const Client_Entry* entry);
    void Append(const std::vector<Client_Entry_Ptr>& entries);

    std::vector<Client_Entry_Ptr> rows_;
    QHash<const Client_Entry*, int> row_of_;
    bool row_of_valid_ = false;
};

// The header text keys of the columns; the last is shown nowhere.
const char* Client_List_Header_Key(int column);
