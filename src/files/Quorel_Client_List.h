#pragma once

#include "files/Quorel_Client_Archive.h"

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <vector>

// The rows of the clients database: one per readable client file, the car
// number as caption and eight columns (model, engine, save date,
// installation date, name, phone, address, comments). The comments column
// is never shown; it feeds the comments box.
class Client_List : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int Column_Count = 9;
    static constexpr int Comments_Column = 8;

    struct Row
    {
        QString Car_Num;
        std::array<QString, Column_Count - 1> Columns;
    };

    explicit Client_List(QObject* parent = nullptr);

    // Rows from the folder's client files in listing order; the sort order
    // is lost.
    void Rebuild(Client_Archive& archive, const QString& folder);
    void Clear();
    // Ascending by one column, ASCII letters compared without case; rows
    // that compare equal keep their order. There is no descending order.
    void Sort_By(int column);

    const std::vector<Row>& Rows() const { return rows_; }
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
    std::vector<Row> rows_;
};

// The header text keys of the columns; the last is shown nowhere.
const char* Client_List_Header_Key(int column);
