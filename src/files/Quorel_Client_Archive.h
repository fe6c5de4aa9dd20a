#pragma once

#include "core/Quorel_Owner.h"
#include "files/Quorel_Client_Entry.h"
#include "files/Quorel_Client_Prefix_Index.h"
#include "settings/Quorel_Ini.h"

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QFileSystemWatcher;
class QThread;
class Quorel_Clock;
class Quorel_Timer;
class Client_Scanner;

// The configuration folder as the workshop's client archive: the car and
// owner keys of every "*.cfg" file, kept in memory in the order the folder
// lists them. Nothing here touches the folder in the caller's thread: a
// scanning thread lists it, checks each file's stamp and reads only the
// files that are new or changed, and hands the entries over in batches.
// Local folders are watched and rescanned when they change; others (network
// shares, synchronised folders) are rescanned a while after each scan. A
// kept index file in the folder shows the entries of the last run at once;
// it is a cache only, checked file by file by the scan that follows.

// What a batch from the scanning thread carries.
struct Client_Scan_Batch
{
    quint64 Generation = 0;
    std::vector<Client_Entry_Ptr> Entries;   // new or changed
    QStringList Removed;
    bool From_Index = false;
    bool Final = false;
    // With the final batch: the whole listing when its order changed.
    bool Order_Changed = false;
    QStringList Order;
    bool Watchable = false;
    bool Folder_Readable = true;
    int Done = 0;   // files checked so far
    int Total = 0;  // files listed
    int Files_Read = 0;
    double Elapsed_Ms = 0;
};
Q_DECLARE_METATYPE(Client_Scan_Batch)

// One update of the kept entries, for an open list to follow in place.
struct Client_Archive_Change
{
    std::vector<Client_Entry_Ptr> Added;   // at the end of the order
    std::vector<std::pair<Client_Entry_Ptr, Client_Entry_Ptr>> Replaced;   // old, new
    std::vector<Client_Entry_Ptr> Removed;
    bool Reordered = false;
};

class Client_Archive : public QObject
{
    Q_OBJECT
public:
    explicit Client_Archive(Quorel_Clock& clock, QObject* parent = nullptr);
    ~Client_Archive() override;

    // Before the first Refresh: the file system the scans use.
    void Set_File_System(std::shared_ptr<Client_File_System> file_system);

    // Keeps the archive of folder current. Another folder than before drops
    // what is kept, shows that folder's index and scans it; the same folder
    // is rescanned unless a scan is running. Returns at once.
    void Refresh(const QString& folder);
    // Refresh only when folder is not the one kept (no rescan otherwise).
    void Keep(const QString& folder);
    // A file of the folder was written here: its entry is made from the
    // bytes written, at once, without reading the folder.
    void File_Written(const QString& path, const QByteArray& bytes);

    // The code page of files that are not UTF-8, asked at each Refresh: the
    // selected language's in the program; windows-1252 while unset. When it
    // changes, every file is read again.
    Owner_Slot<int()> Charset;

    const QString& Folder() const { return folder_; }
    // Whether folder is the one kept, and whether a scan of it has ended
    // (before that, a file not kept may only not be listed yet).
    bool Keeps(const QString& folder) const;
    bool Listed() const { return listed_; }
    Client_File_System& File_System() const { return *file_system_; }
    // The kept entries in the order the folder listed them.
    const std::vector<Client_Entry_Ptr>& Entries() const { return entries_; }
    // Per entry, in the same order: its searched texts in brief.
    const std::vector<Client_Search_Row>& Search_Rows() const { return rows_; }
    const std::vector<Client_Search_Row_More>& Search_Rows_More() const { return rows_more_; }
    // Whether the entry at index may match (false rules it out).
    bool May_Match(size_t index, const Client_Search_Text& search) const
    {
        return Client_May_Match(rows_[index], rows_more_[index], search);
    }
    // The place of the first entry at or after from that matches search, or
    // -1. Looked up in the kept prefixes, without walking every entry
    // unless the text is found in very many of them.
    qsizetype First_Match(size_t from, const Client_Search_Text& search) const;
    // How many prefixes of changed or removed rows are borne before the
    // lookup is built again (a test makes it small).
    void Set_Prefix_Slack(size_t slack) { prefix_slack_ = slack; }
    Client_Entry_Ptr Find(const QString& file_name) const;
    // The entry's place in Entries(), or -1.
    qsizetype Position(const QString& file_name) const;

    bool Scanning() const { return scanning_; }
    int Scan_Done() const { return scan_done_; }
    int Scan_Total() const { return scan_total_; }
    // The last finished scan's figures.
    const Client_Scan_Batch& Last_Scan() const { return last_scan_; }
    bool Watching() const { return watching_; }

    // The kept index in the configuration folder.
    static constexpr const char* Index_Name = "Clients.idx";
    // A folder that is not watched is scanned again this long after a scan
    // ended; a watched one too, more rarely, for edits made in place.
    static constexpr int Rescan_Ms = 10000;
    static constexpr int Watched_Rescan_Ms = 60000;
    // Changes reported by watching are gathered this long before a scan.
    static constexpr int Settle_Ms = 150;

Q_SIGNALS:
    // Everything kept was dropped (another folder).
    void Entries_Reset();
    void Entries_Changed(const Client_Archive_Change& change);
    void Scan_Started();
    void Scan_Progress(int done, int total);
    void Scan_Finished();

private:
    void Start_Thread();
    void Start_Scan(bool fresh);
    void Take_Batch(const Client_Scan_Batch& batch);
    void Apply(std::vector<Client_Entry_Ptr> entries, const QStringList& removed, Client_Archive_Change& change);
    void Reorder(const QStringList& order);
    void Reindex();
    void Watch(bool on);

    Quorel_Clock& clock_;
    std::shared_ptr<Client_File_System> file_system_;
    QString folder_;
    int charset_ = Ini_File::Western_Charset;
    std::vector<Client_Entry_Ptr> entries_;
    std::vector<Client_Search_Row> rows_;
    std::vector<Client_Search_Row_More> rows_more_;
    void Set_Row(size_t index, const Client_Entry& entry);
    // The prefixes of the row at index, for its entry's id.
    void Index_Row(size_t index);
    void Drop_Row(size_t index);
    void Rebuild_Prefixes();
    void Clear_Prefixes();
    qsizetype Walk_Match(size_t from, const Client_Search_Text& search) const;
    QHash<QString, qsizetype> where_;
    // Per entry an id kept while it is listed, and per id its place (-1 once gone).
    std::vector<quint32> ids_;
    std::vector<qint32> at_;
    // The upper-case key texts' prefixes and the car numbers', by id; the
    // ids of rows compared the slow way; prefixes of rows as they are.
    Client_Prefix_Index key_prefixes_;
    Client_Prefix_Index car_prefixes_;
    std::vector<quint32> slow_ids_;
    size_t live_prefixes_ = 0;
    size_t prefix_slack_ = 8192;
    mutable std::vector<quint32> found_ids_;
    quint64 generation_ = 0;
    std::shared_ptr<std::atomic<quint64>> wanted_;
    bool scanning_ = false;
    bool listed_ = false;
    bool pending_ = false;
    int scan_done_ = 0;
    int scan_total_ = 0;
    Client_Scan_Batch last_scan_;
    bool watching_ = false;
    QThread* thread_ = nullptr;
    Client_Scanner* scanner_ = nullptr;
    QFileSystemWatcher* watcher_ = nullptr;
    Quorel_Timer* settle_timer_ = nullptr;
    Quorel_Timer* rescan_timer_ = nullptr;
};

// Writes and reads the kept index: every entry with its file's stamp.
// charset: the code page the entries were read in; an index of another is damaged.
QByteArray Client_Index_Bytes(const std::vector<std::pair<Client_Entry_Ptr, Client_File_Stamp>>& entries,
                              int charset = Ini_File::Western_Charset);
// False for a damaged index (nothing taken from it).
bool Client_Index_Read(QIODevice& device, std::vector<std::pair<Client_Entry_Ptr, Client_File_Stamp>>& entries,
                       int charset = Ini_File::Western_Charset);
