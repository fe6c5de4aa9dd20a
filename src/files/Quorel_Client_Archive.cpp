/*
 * Keeps an in-memory, searchable list of the client .cfg files in one folder, read by a scanner on
 * its own thread. Client_Archive, on its owner's thread, posts Scan requests to Client_Scanner.
 * The scanner stats each listed file, rereads only new or changed ones (starting from an on-disk
 * index) and posts batches back, where Take_Batch applies them to entries_, the search rows and
 * the prefix indexes. A generation counter shared through wanted_ ties the two: each folder or
 * charset change raises it, running scans stop once it differs, and batches from an older
 * generation are ignored.
 */
#include "files/Quorel_Client_Archive.h"

#include "core/Quorel_Clock.h"
#include "core/Quorel_Timer.h"

#include <QBuffer>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>

namespace {

// The magic opens and closes the index file and the version must match exactly; any other value
// makes the reader discard the whole index.
constexpr quint32 Index_Magic = 0x51474349;   // "QGCI"
constexpr quint32 Index_Version = 2;
// An index larger than this is no index of ours.
constexpr qint64 Index_Max_Bytes = qint64(512) << 20;
// A batch goes to the window at least this often, and at this size.
constexpr qint64 Batch_Ms = 100;
constexpr size_t Batch_Entries = 2000;
// A file changed this recently may change again within its time stamp's
// resolution without its stamp showing it: it is read again next time.
constexpr qint64 Fresh_Ns = qint64(2) * 1000000000;
// Files checked at once, and by how many threads.
constexpr qsizetype Block_Files = 512;
// A block of 512 files on a share is split into up to 8 slices of 64, one per pool thread.
constexpr int Check_Threads = 8;

QString Clean_Folder(const QString& folder) { return folder.isEmpty() ? folder : QDir::cleanPath(folder); }

// The scanning threads give way to the window and the link: ten steps
// below the program's own priority for the calling thread (once per thread).
void Lower_Priority()
{
    // The flag is set before the attempt, so a thread that fails to lower itself does not retry on
    // every call.
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    const pid_t thread = pid_t(::gettid());
    // getpriority can return -1 as a real value, so errno is cleared first and checked to tell
    // failure apart.
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, id_t(thread));
    // The thread moves ten nice steps down, capped at 19: a thread at 0 goes to 10, one at 15 to
    // 19. On Linux, a thread id passed with PRIO_PROCESS affects that thread alone.
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, id_t(thread), std::min(19, now + 10));
}

}   // namespace

// The scanning thread's side: what it knows of each file, and the scans.
class Client_Scanner : public QObject
{
public:
    // The scanner shares wanted_ with the archive to notice newer requests, and hands each batch
    // to deliver_, which runs on the scanner thread.
    Client_Scanner(std::shared_ptr<Client_File_System> file_system, std::shared_ptr<std::atomic<quint64>> wanted,
                   std::function<void(const Client_Scan_Batch&)> deliver)
        : file_system_(std::move(file_system)), wanted_(std::move(wanted)), deliver_(std::move(deliver))
    {
        pool_.setMaxThreadCount(Check_Threads);
        pool_.setThreadPriority(QThread::LowPriority);
    }

    // Set by the archive's destructor; Stale then reports true for any generation.
    std::atomic<bool> Stop{false};

    void Scan(const QString& folder, quint64 generation, bool fresh, int charset);

private:
    // One file as a checking thread finds it: its stamp, and its entry
    // when it is new or changed.
    struct Checked
    {
        // False when Stat fails. Take_Checked then leaves the file unseen, so Drop_Gone removes
        // it.
        bool Exists = false;
        Client_File_Stamp Stamp;
        // Null when the known entry and stamp still hold and the file was not read.
        std::shared_ptr<Client_Entry> Entry;
    };
    void Check(const QString& folder, const QString& name, Checked& checked) const;
    // One block of the listing checked by the threads; false once the scan is not wanted.
    bool Check_Block(const QString& folder, const QStringList& names, qsizetype first, qsizetype count, int threads,
                     quint64 generation, std::vector<Checked>& checked);
    // A checked file taken into what is known; false when it is not there.
    // changed is set when a read file's stamp differs from the known one.
    bool Take_Checked(const QString& name, Checked& one, quint64 scan, qint64 now_ns, Client_Scan_Batch& batch,
                      bool& changed);
    // Files not seen by this scan dropped; whether there were any.
    bool Drop_Gone(quint64 scan, Client_Scan_Batch& batch);
    struct Known
    {
        Client_Entry_Ptr Entry;
        Client_File_Stamp Stamp;
        // Set when the file was modified within Fresh_Ns of the scan start; it forces a reread
        // next scan even if the stamp matches.
        bool Recheck = false;
        // Number of the last scan that saw the file. Entries loaded only from the index have 0,
        // which no scan number equals, since scans_ is incremented before use.
        quint64 Seen = 0;
    };
    bool Stale(quint64 generation) const { return Stop.load() || wanted_->load() != generation; }
    void Load_Index(const QString& folder, quint64 generation);
    void Save_Index(const QString& folder);
    QString Index_Path(const QString& folder) const { return folder + QLatin1Char('/') + Client_Archive::Index_Name; }

    std::shared_ptr<Client_File_System> file_system_;
    std::shared_ptr<std::atomic<quint64>> wanted_;
    std::function<void(const Client_Scan_Batch&)> deliver_;
    QString folder_;
    // The code page of files that are not UTF-8.
    int charset_ = Ini_File::Western_Charset;
    // Written only between blocks on the scanner thread and read concurrently by the checking
    // threads; Check therefore looks it up without a lock.
    QHash<QString, Known> known_;
    // The listing order of the last finished scan, which is also the order the index is saved in.
    QStringList order_;
    quint64 scans_ = 0;
    // True while the index on disk may not match known_: from a reset until an index loads or
    // saves.
    bool index_stale_ = true;
    QThreadPool pool_;
};

void Client_Scanner::Check(const QString& folder, const QString& name, Checked& checked) const
{
    const QString path = folder + QLatin1Char('/') + name;
    checked.Exists = file_system_->Stat(path, checked.Stamp);
    if (!checked.Exists)
        return;
    // The kept entries are only read while the checking threads run.
    const auto it = known_.constFind(name);
    // A file is read again when it is new, has no entry, is marked for recheck or has a different
    // stamp; otherwise Entry stays null.
    if (it != known_.cend() && it->Entry && !it->Recheck && it->Stamp == checked.Stamp)
        return;
    checked.Entry = std::make_shared<Client_Entry>();
    checked.Entry->File_Name = name;
    // A file that cannot be opened still yields an entry holding only its name.
    if (const std::unique_ptr<QIODevice> device = file_system_->Open_Read(path))
        Read_Client_Keys(*device, *checked.Entry, charset_);
}

void Client_Scanner::Load_Index(const QString& folder, quint64 generation)
{
    std::vector<std::pair<Client_Entry_Ptr, Client_File_Stamp>> kept;
    const std::unique_ptr<QIODevice> device = file_system_->Open_Read(Index_Path(folder));
    // With no index, or one over 512 MiB, known_ stays empty and every file is read.
    if (!device || device->size() > Index_Max_Bytes)
        return;
    // Read whole in large pieces: on a share each read is a round trip.
    QBuffer bytes;
    bytes.setData(device->readAll());
    bytes.open(QIODevice::ReadOnly);
    // The index must have been written with the same charset; otherwise it is ignored.
    if (!Client_Index_Read(bytes, kept, charset_))
        return;
    Client_Scan_Batch batch;
    batch.Generation = generation;
    batch.From_Index = true;
    for (auto& [entry, stamp] : kept) {
        // Names already known are not replaced by the index's data.
        if (known_.contains(entry->File_Name))
            continue;
        known_.insert(entry->File_Name, Known{entry, stamp, false, 0});
        order_.push_back(entry->File_Name);
        batch.Entries.push_back(entry);
    }
    // Cleared even when the batch is not delivered, since known_ now matches the file.
    index_stale_ = false;
    if (!Stale(generation))
        deliver_(batch);
}

void Client_Scanner::Save_Index(const QString& folder)
{
    std::vector<std::pair<Client_Entry_Ptr, Client_File_Stamp>> kept;
    kept.reserve(size_t(order_.size()));
    // Names in order_ whose entry was dropped are skipped.
    for (const QString& name : std::as_const(order_)) {
        const auto it = known_.constFind(name);
        if (it == known_.cend())
            continue;
        // A stamp that cannot be trusted is written as none.
        kept.emplace_back(it->Entry, it->Recheck ? Client_File_Stamp{} : it->Stamp);
    }
    // After a failed write index_stale_ stays set, so the next readable scan tries again even
    // without changes.
    if (file_system_->Save_Whole(Index_Path(folder), Client_Index_Bytes(kept, charset_)))
        index_stale_ = false;
}

bool Client_Scanner::Check_Block(const QString& folder, const QStringList& names, qsizetype first, qsizetype count,
                                 int threads, quint64 generation, std::vector<Checked>& checked)
{
    if (Stale(generation))
        return false;
    checked.assign(size_t(count), Checked());
    // Rounding up puts every file in a slice: 10 files on 8 threads give slices of 2 and five
    // tasks, while 512 files on 1 thread give one slice, run inline on the scanner thread.
    const qsizetype slice = (count + threads - 1) / threads;
    for (qsizetype from = 0; from < count; from += slice) {
        const qsizetype to = std::min(count, from + slice);
        // The lambda holds names, checked and folder by reference, which stays valid because
        // waitForDone returns only after every task ends; each task writes only its own slots.
        auto check = [this, &names, &checked, &folder, first, from, to, generation]() {
            Lower_Priority();
            // Stale is checked per file, so an abandoned scan stops after at most one more file
            // per task.
            for (qsizetype i = from; i < to && !Stale(generation); ++i)
                Check(folder, names.at(first + i), checked[size_t(i)]);
        };
        if (threads == 1)
            check();
        else
            pool_.start(check);
    }
    pool_.waitForDone();
    return !Stale(generation);
}

bool Client_Scanner::Take_Checked(const QString& name, Checked& one, quint64 scan, qint64 now_ns,
                                  Client_Scan_Batch& batch, bool& changed)
{
    if (!one.Exists)
        return false;   // gone since the listing, or no regular file
    // operator[] adds a default Known for a file seen for the first time.
    Known& known = known_[name];
    known.Seen = scan;
    if (!one.Entry)
        return true;   // unchanged
    // A new file counts as changed, since its default stamp differs from the one read.
    changed = changed || !(known.Stamp == one.Stamp);
    known.Stamp = one.Stamp;
    // llabs also covers stamps in the future: a file modified one second before or after the scan
    // start gets Recheck.
    known.Recheck = std::llabs(now_ns - one.Stamp.Modified_Ns) < Fresh_Ns;
    // Only an entry whose texts differ is sent, so a file rewritten with the same contents updates
    // its stamp without reaching the window.
    if (!known.Entry || !known.Entry->Same_Texts(*one.Entry)) {
        known.Entry = one.Entry;
        batch.Entries.push_back(known.Entry);
    }
    return true;
}

bool Client_Scanner::Drop_Gone(quint64 scan, Client_Scan_Batch& batch)
{
    bool dropped = false;
    for (auto it = known_.begin(); it != known_.end();) {
        // Removes every file not seen by this scan, including index-only entries the listing no
        // longer holds.
        if (it->Seen != scan) {
            batch.Removed.push_back(it.key());
            it = known_.erase(it);
            dropped = true;
        } else {
            ++it;
        }
    }
    return dropped;
}

void Client_Scanner::Scan(const QString& folder, quint64 generation, bool fresh, int charset)
{
    if (Stale(generation))
        return;
    QElapsedTimer elapsed;
    elapsed.start();
    // A fresh request, another folder or another charset discards everything known and starts
    // again from the index.
    if (fresh || folder != folder_ || charset != charset_) {
        folder_ = folder;
        charset_ = charset;
        known_.clear();
        order_.clear();
        index_stale_ = true;
        Load_Index(folder, generation);
    }
    Lower_Priority();
    // Checks on a local disk cost processor time, which one thread spends
    // best; on a share they wait for the server, and several wait at once.
    const bool watchable = file_system_->Watchable(folder);
    // A watchable folder gets one checking thread; any other folder gets eight, so their server
    // waits overlap.
    const int threads = watchable ? 1 : Check_Threads;
    const quint64 scan = ++scans_;
    bool changed = false;
    Client_Scan_Batch batch;
    batch.Generation = generation;
    QStringList names;
    // An unlisted folder scans as empty: every known file is dropped and reported removed, and the
    // index is not rewritten.
    if (!file_system_->List_Names(folder, names)) {
        batch.Folder_Readable = false;
        names.clear();
    }
    batch.Total = int(names.size());
    QStringList order;
    order.reserve(names.size());
    // Taken once, so every file's Recheck is judged against the scan's start time.
    const qint64 now_ns = QDateTime::currentMSecsSinceEpoch() * 1000000;
    QElapsedTimer since_batch;
    since_batch.start();
    int done = 0;
    int files_read = 0;
    // A block of files is checked by several threads at once: on a share
    // each call waits for the server, and those waits overlap.
    std::vector<Checked> checked;
    for (qsizetype first = 0; first < names.size(); first += Block_Files) {
        const qsizetype count = std::min<qsizetype>(Block_Files, names.size() - first);
        // A stale scan returns without a final batch; the scan for the newer request sends its
        // own.
        if (!Check_Block(folder, names, first, count, threads, generation, checked))
            return;
        for (qsizetype i = 0; i < count; ++i) {
            ++done;
            if (Take_Checked(names.at(first + i), checked[size_t(i)], scan, now_ns, batch, changed)) {
                order.push_back(names.at(first + i));
                files_read += checked[size_t(i)].Entry ? 1 : 0;
            }
        }
        // A batch goes out when either 2000 new entries or 100 ms since the last one come first.
        // Only Entries is cleared, since removals and order are filled only after the loop and go
        // with the final batch.
        if (batch.Entries.size() >= Batch_Entries || since_batch.elapsed() >= Batch_Ms) {
            batch.Done = done;
            deliver_(batch);
            batch.Entries.clear();
            since_batch.restart();
        }
    }
    if (Stale(generation))
        return;
    changed = Drop_Gone(scan, batch) || changed;
    // order holds only files that exist, in listing order; when it differs it is sent whole.
    if (order != order_) {
        order_ = order;
        batch.Order = order;
        batch.Order_Changed = true;
        changed = true;
    }
    batch.Final = true;
    batch.Done = done;
    batch.Files_Read = files_read;
    batch.Watchable = batch.Folder_Readable && watchable;
    // The index is written before the scan counts as done.
    if (batch.Folder_Readable && (changed || index_stale_))
        Save_Index(folder);
    batch.Elapsed_Ms = double(elapsed.nsecsElapsed()) / 1e6;
    if (!Stale(generation))
        deliver_(batch);
}

Client_Archive::Client_Archive(Quorel_Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock), file_system_(Local_Client_File_System()),
      wanted_(std::make_shared<std::atomic<quint64>>(0))
{
    // Registering the type lets the batch be copied into a queued call between threads.
    qRegisterMetaType<Client_Scan_Batch>();
    settle_timer_ = new Quorel_Timer(clock_, QStringLiteral("Timer_Client_Archive_Settle"), Settle_Ms, false, this);
    // The settle timer fires once the directory has been quiet. During a scan it only sets
    // pending_, and Take_Batch starts the next scan when the current one finishes.
    settle_timer_->Set_Handler([this]() {
        settle_timer_->Set_Enabled(false);
        if (scanning_)
            pending_ = true;
        else
            Start_Scan(false);
    });
    rescan_timer_ = new Quorel_Timer(clock_, QStringLiteral("Timer_Client_Archive_Rescan"), Rescan_Ms, false, this);
    // A rescan that falls during a scan is dropped, since Take_Batch re-enables the timer at the
    // end of each scan.
    rescan_timer_->Set_Handler([this]() {
        rescan_timer_->Set_Enabled(false);
        if (!scanning_)
            Start_Scan(false);
    });
}

Client_Archive::~Client_Archive()
{
    if (thread_) {
        // Stop and an unreachable generation make every running block give up, so the wait is
        // short; the scanner is deleted only after its thread has ended.
        scanner_->Stop = true;
        wanted_->store(~quint64(0));
        thread_->quit();
        thread_->wait();
        delete scanner_;
    }
}

void Client_Archive::Set_File_System(std::shared_ptr<Client_File_System> file_system)
{
    // The scanner takes file_system_ when the thread starts, so the file system can be set only
    // before that.
    Q_ASSERT(!thread_);
    file_system_ = std::move(file_system);
}

void Client_Archive::Start_Thread()
{
    if (thread_)
        return;
    thread_ = new QThread(this);
    thread_->setObjectName(QStringLiteral("Client archive"));
    // deliver_ runs on the scanner thread and posts a copy of the batch to this object's thread,
    // where Take_Batch runs.
    scanner_ = new Client_Scanner(file_system_, wanted_, [this](const Client_Scan_Batch& batch) {
        QMetaObject::invokeMethod(this, [this, batch]() { Take_Batch(batch); }, Qt::QueuedConnection);
    });
    scanner_->moveToThread(thread_);
    thread_->start(QThread::LowPriority);
}

void Client_Archive::Refresh(const QString& folder_given)
{
    const QString folder = Clean_Folder(folder_given);
    // Without an owned charset the Western code page is used.
    const int charset = Charset.Owned() ? Charset() : Ini_File::Western_Charset;
    // Any change of folder or charset, or the first call, discards all state; the new generation
    // voids old scans and their batches.
    if (folder != folder_ || charset != charset_ || !thread_) {
        const bool had_entries = !entries_.empty();
        folder_ = folder;
        charset_ = charset;
        wanted_->store(++generation_);
        entries_.clear();
        rows_.clear();
        rows_more_.clear();
        where_.clear();
        Clear_Prefixes();
        scanning_ = false;
        listed_ = false;
        pending_ = false;
        Watch(false);
        // Entries_Reset is emitted only when there was something to clear.
        if (had_entries)
            Q_EMIT Entries_Reset();
        Start_Scan(true);
        return;
    }
    // While a scan runs, a repeated request is dropped rather than queued.
    if (!scanning_)
        Start_Scan(false);
}

bool Client_Archive::Keeps(const QString& folder) const { return thread_ && Clean_Folder(folder) == folder_; }

void Client_Archive::Keep(const QString& folder)
{
    // Unlike Refresh, a call for the kept folder starts no scan.
    if (!thread_ || Clean_Folder(folder) != folder_)
        Refresh(folder);
}

void Client_Archive::Start_Scan(bool fresh)
{
    Start_Thread();
    // Stopping the rescan timer keeps it from starting a second scan while this one runs;
    // Take_Batch restarts it.
    rescan_timer_->Set_Enabled(false);
    scanning_ = true;
    scan_done_ = 0;
    scan_total_ = 0;
    Q_EMIT Scan_Started();
    // Values are copied before posting, so the scanner thread never reads this object's members.
    const QString folder = folder_;
    const quint64 generation = generation_;
    const int charset = charset_;
    Client_Scanner* scanner = scanner_;
    // Queued calls run one after another on the scanner thread, so scans never overlap.
    QMetaObject::invokeMethod(
        scanner_, [scanner, folder, generation, fresh, charset]() { scanner->Scan(folder, generation, fresh, charset); },
        Qt::QueuedConnection);
}

void Client_Archive::Take_Batch(const Client_Scan_Batch& batch)
{
    // Batches of an older generation may still arrive after a Refresh and are ignored.
    if (batch.Generation != generation_)
        return;
    Client_Archive_Change change;
    Apply(batch.Entries, batch.Removed, change);
    if (batch.Order_Changed) {
        Reorder(batch.Order);
        change.Reordered = true;
    }
    if (!change.Added.empty() || !change.Replaced.empty() || !change.Removed.empty() || change.Reordered)
        Q_EMIT Entries_Changed(change);
    // Index batches carry no progress counts.
    if (!batch.From_Index) {
        scan_done_ = batch.Done;
        scan_total_ = batch.Total;
        Q_EMIT Scan_Progress(scan_done_, scan_total_);
    }
    if (!batch.Final)
        return;
    scanning_ = false;
    listed_ = true;
    // Kept without its lists, which can be large.
    last_scan_ = batch;
    last_scan_.Entries.clear();
    last_scan_.Order.clear();
    last_scan_.Removed.clear();
    Watch(batch.Watchable);
    Q_EMIT Scan_Finished();
    if (pending_) {
        pending_ = false;
        Start_Scan(false);
        return;
    }
    // A watched folder uses Watched_Rescan_Ms and any other folder Rescan_Ms.
    rescan_timer_->Set_Interval(watching_ ? Watched_Rescan_Ms : Rescan_Ms);
    rescan_timer_->Set_Enabled(true);
}

// Entries are taken by value so they can be moved into entries_.
void Client_Archive::Apply(std::vector<Client_Entry_Ptr> entries, const QStringList& removed,
                           Client_Archive_Change& change)
{
    for (Client_Entry_Ptr& entry : entries) {
        const auto it = where_.constFind(entry->File_Name);
        if (it != where_.cend()) {
            const size_t at = size_t(*it);
            Client_Entry_Ptr& kept = entries_[at];
            // A known name is replaced in place. Its old prefixes stay in the index until a
            // rebuild; Drop_Row only lowers the live count.
            change.Replaced.emplace_back(kept, entry);
            Drop_Row(at);
            Set_Row(at, *entry);
            Index_Row(at);
            kept = std::move(entry);
        } else {
            where_.insert(entry->File_Name, qsizetype(entries_.size()));
            change.Added.push_back(entry);
            // A new entry gets the next id, the size of at_, and ids are not reused until
            // Clear_Prefixes. at_ maps an id to the entry's place, and to -1 once it is removed.
            ids_.push_back(quint32(at_.size()));
            at_.push_back(qint32(entries_.size()));
            entries_.push_back(std::move(entry));
            Set_Row(entries_.size() - 1, *entries_.back());
            Index_Row(entries_.size() - 1);
        }
    }
    if (removed.isEmpty())
        return;
    QSet<QString> gone;
    for (const QString& name : removed)
        if (where_.contains(name))
            gone.insert(name);
    if (gone.isEmpty())
        return;
    // One pass compacts the list and keeps the remaining order. Removing b from [a, b, c] moves c
    // to place 1 and sets at_ of c's id to 1.
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (gone.contains(entries_[i]->File_Name)) {
            change.Removed.push_back(entries_[i]);
            Drop_Row(i);
            at_[ids_[i]] = -1;
            continue;
        }
        if (kept != i) {
            entries_[kept] = std::move(entries_[i]);
            rows_[kept] = rows_[i];
            rows_more_[kept] = rows_more_[i];
            ids_[kept] = ids_[i];
        }
        at_[ids_[kept]] = qint32(kept);
        ++kept;
    }
    entries_.resize(kept);
    rows_.resize(kept);
    rows_more_.resize(kept);
    ids_.resize(kept);
    // Positions have shifted, so where_ is rebuilt.
    Reindex();
}

void Client_Archive::Reorder(const QStringList& order)
{
    // An unchanged order costs one comparison per entry and nothing more.
    bool same = qsizetype(entries_.size()) == order.size();
    for (qsizetype i = 0; same && i < order.size(); ++i)
        same = entries_[size_t(i)]->File_Name == order.at(i);
    if (same)
        return;
    // Where each place's entry comes from: the rows and ids move with it.
    std::vector<size_t> from;
    from.reserve(entries_.size());
    std::vector<bool> placed(entries_.size(), false);
    for (const QString& name : order) {
        const auto it = where_.constFind(name);
        // Names not held, and a name given twice, are skipped.
        if (it == where_.cend() || placed[size_t(*it)])
            continue;
        placed[size_t(*it)] = true;
        from.push_back(size_t(*it));
    }
    // Written here since the listing: at the end.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!placed[i])
            from.push_back(i);
    // Example: entries [a, b, c] and order [c, a] give from [2, 0, 1], so the result is [c, a, b].
    std::vector<Client_Entry_Ptr> entries(entries_.size());
    std::vector<Client_Search_Row> rows(entries_.size());
    std::vector<Client_Search_Row_More> rows_more(entries_.size());
    std::vector<quint32> ids(entries_.size());
    for (size_t i = 0; i < from.size(); ++i) {
        entries[i] = std::move(entries_[from[i]]);
        rows[i] = rows_[from[i]];
        rows_more[i] = rows_more_[from[i]];
        ids[i] = ids_[from[i]];
        // at_ follows each id to its new place.
        at_[ids[i]] = qint32(i);
    }
    entries_ = std::move(entries);
    rows_ = std::move(rows);
    rows_more_ = std::move(rows_more);
    ids_ = std::move(ids);
    Reindex();
}

void Client_Archive::Set_Row(size_t index, const Client_Entry& entry)
{
    // Both row vectors grow when a new entry is appended; Apply calls this with the next free
    // index.
    if (index >= rows_.size()) {
        rows_.resize(index + 1);
        rows_more_.resize(index + 1);
    }
    entry.Search_Row(rows_[index], rows_more_[index]);
}

void Client_Archive::Reindex()
{
    where_.clear();
    where_.reserve(qsizetype(entries_.size()));
    for (size_t i = 0; i < entries_.size(); ++i)
        where_.insert(entries_[i]->File_Name, qsizetype(i));
}

void Client_Archive::Watch(bool on)
{
    // Nothing happens when the state already matches; otherwise any old watcher is deleted first.
    if (on == watching_)
        return;
    if (watcher_) {
        delete watcher_;
        watcher_ = nullptr;
    }
    watching_ = false;
    if (!on || folder_.isEmpty())
        return;
    watcher_ = new QFileSystemWatcher(this);
    // If the path cannot be watched, watching_ stays false and the plain rescan interval applies.
    if (!watcher_->addPath(folder_))
        return;
    // Each change restarts the settle timer, so a burst of changes leads to one scan after the
    // burst ends.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this]() { settle_timer_->Restart(); });
    watching_ = true;
}

void Client_Archive::File_Written(const QString& path, const QByteArray& bytes)
{
    const QFileInfo file(path);
    // Only a .cfg file (suffix matched case-sensitively) directly in the kept folder is taken.
    if (folder_.isEmpty() || Clean_Folder(file.path()) != folder_ || !file.fileName().endsWith(QLatin1String(".cfg")))
        return;
    auto entry = std::make_shared<Client_Entry>();
    entry->File_Name = file.fileName();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The bytes just written are parsed instead of rereading the disk. The scanner's own record is
    // untouched, so its next scan reads the file itself.
    Read_Client_Keys(buffer, *entry, charset_);
    Client_Archive_Change change;
    Apply({entry}, {}, change);
    Q_EMIT Entries_Changed(change);
}

Client_Entry_Ptr Client_Archive::Find(const QString& file_name) const
{
    const qsizetype at = Position(file_name);
    return at < 0 ? nullptr : entries_[size_t(at)];
}

// Returns -1 for a name not held.
qsizetype Client_Archive::Position(const QString& file_name) const { return where_.value(file_name, -1); }

namespace {

// Prefixes a row puts in the index: one per searched key present, and its car number.
size_t Row_Prefixes(const Client_Search_Row& row)
{
    // Example: three bits in Present plus a car number give 4 prefixes; a Car_Num_Length of 0xFFFF
    // adds none.
    return size_t(qPopulationCount(row.Present)) + (row.Car_Num_Length != 0xFFFF ? 1 : 0);
}

// Ids looked up past this many are not worth sorting out: the walk finds
// one of so many matches soon.
constexpr size_t Most_Candidates = 8192;

}   // namespace

void Client_Archive::Index_Row(size_t index)
{
    const Client_Search_Row& row = rows_[index];
    const Client_Search_Row_More& more = rows_more_[index];
    const quint32 id = ids_[index];
    if (row.Car_Num_Length != 0xFFFF)
        car_prefixes_.Add(id, {row.Car_Num4, more.Car_Num4});
    for (int key = 0; key < Client_Searched_Keys; ++key)
        if ((row.Present >> key) & 1)
            key_prefixes_.Add(id, {row.Upper4[size_t(key)], more.Upper4[size_t(key)]});
    // Rows with a present key marked Slow go into slow_ids_, which First_Match always tries.
    // Replacing such a row adds its id again, and First_Match removes the duplicate places.
    if (row.Present & row.Slow)
        slow_ids_.push_back(id);
    // The index may hold at most twice the live prefixes plus prefix_slack_, and past that it is
    // rebuilt from the current rows. With 1000 live prefixes and a slack of 0, a rebuild follows
    // once more than 2000 are stored.
    live_prefixes_ += Row_Prefixes(row);
    // Prefixes left behind by changed and removed rows: dropped now and then.
    if (key_prefixes_.Size() + car_prefixes_.Size() > 2 * live_prefixes_ + prefix_slack_)
        Rebuild_Prefixes();
}

// min keeps the unsigned count from wrapping below zero.
void Client_Archive::Drop_Row(size_t index) { live_prefixes_ -= std::min(live_prefixes_, Row_Prefixes(rows_[index])); }

void Client_Archive::Clear_Prefixes()
{
    // Ids restart at 0 here, which matches Refresh clearing entries_ and the rows alongside.
    ids_.clear();
    at_.clear();
    key_prefixes_.Clear();
    car_prefixes_.Clear();
    slow_ids_.clear();
    live_prefixes_ = 0;
}

void Client_Archive::Rebuild_Prefixes()
{
    key_prefixes_.Clear();
    car_prefixes_.Clear();
    slow_ids_.clear();
    live_prefixes_ = 0;
    // ids_ stay as they are, so at_ and the ids in the rebuilt index still agree.
    for (size_t i = 0; i < rows_.size(); ++i)
        Index_Row(i);
}

qsizetype Client_Archive::Walk_Match(size_t from, const Client_Search_Text& search) const
{
    // May_Match filters cheaply before the full comparison.
    for (size_t i = from; i < entries_.size(); ++i)
        if (May_Match(i, search) && entries_[i]->Matches(search))
            return qsizetype(i);
    return -1;
}

qsizetype Client_Archive::First_Match(size_t from, const Client_Search_Text& search) const
{
    const qsizetype units = search.Text.size();
    // An empty text, or a start past the end, matches nothing.
    if (units == 0 || from >= entries_.size())
        return -1;
    // A text whose upper case is longer is compared with every key in full.
    if (!search.Same_Length)
        return Walk_Match(from, search);
    std::vector<quint32>& ids = found_ids_;
    ids.clear();
    // When either Find returns false, the candidates are abandoned and the walk checks every entry
    // from from onward.
    if (!car_prefixes_.Find(search.Exact8, units, Most_Candidates, ids) ||
        (search.Keys_Can_Match && !key_prefixes_.Find(search.Upper8, units, Most_Candidates, ids)))
        return Walk_Match(from, search);
    ids.insert(ids.end(), slow_ids_.begin(), slow_ids_.end());
    std::vector<qint32> places;
    places.reserve(ids.size());
    // Removed ids map to -1, and ids placed before from are skipped. Sorting and removing
    // duplicates make the first hit the earliest matching place.
    for (const quint32 id : ids)
        if (at_[id] >= qint32(from))
            places.push_back(at_[id]);
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    for (const qint32 at : places)
        if (May_Match(size_t(at), search) && entries_[size_t(at)]->Matches(search))
            return at;
    return -1;
}

QByteArray Client_Index_Bytes(const std::vector<std::pair<Client_Entry_Ptr, Client_File_Stamp>>& entries, int charset)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // A fixed stream version keeps the byte layout independent of the Qt version running.
    out.setVersion(QDataStream::Qt_6_0);
    // Layout: magic, version, charset and count; then, per entry, the name, stamp, Readable, a
    // 16-bit mask of present keys, and the raw text and value of each present key; then the magic
    // again.
    out << Index_Magic << Index_Version << qint32(charset) << quint32(entries.size());
    for (const auto& [entry, stamp] : entries) {
        out << entry->File_Name << stamp.Inode << stamp.Size << stamp.Modified_Ns << stamp.Changed_Ns
            << entry->Readable;
        quint16 present = 0;
        for (int k = 0; k < Client_Key_Count; ++k)
            if (entry->Has(k))
                present |= quint16(1u << k);
        out << present;
        for (int k = 0; k < Client_Key_Count; ++k)
            if (entry->Has(k))
                out << *entry->Raw(k) << entry->Value(k);
    }
    out << Index_Magic;
    return bytes;
}

bool Client_Index_Read(QIODevice& device, std::vector<std::pair<Client_Entry_Ptr, Client_File_Stamp>>& entries,
                       int charset)
{
    entries.clear();
    QDataStream in(&device);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint32 version = 0;
    qint32 read_in = 0;
    quint32 count = 0;
    in >> magic >> version >> read_in >> count;
    // Entries read in another code page are not ours to show.
    if (in.status() != QDataStream::Ok || magic != Index_Magic || version != Index_Version || read_in != charset)
        return false;
    // Each entry takes some bytes: a count beyond what the file can hold is damage.
    if (device.size() > 0 && qint64(count) > device.size() / 8)
        return false;
    // The count was bounded at one entry per 8 bytes of the device, so an 800-byte index may claim
    // at most 100 entries, which also limits this reservation.
    entries.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        auto entry = std::make_shared<Client_Entry>();
        Client_File_Stamp stamp;
        quint16 present = 0;
        in >> entry->File_Name >> stamp.Inode >> stamp.Size >> stamp.Modified_Ns >> stamp.Changed_Ns >>
            entry->Readable >> present;
        std::array<Client_Entry::Key_Texts, Client_Key_Count> texts;
        for (int k = 0; k < Client_Key_Count; ++k) {
            if (!((present >> k) & 1))
                continue;
            QString raw;
            in >> raw >> texts[size_t(k)].Value;
            texts[size_t(k)].Raw = raw;
        }
        // A damaged read, or a name that is not a .cfg file directly in the folder, discards the
        // whole index.
        if (in.status() != QDataStream::Ok || !entry->File_Name.endsWith(QLatin1String(".cfg")) ||
            entry->File_Name.contains(QLatin1Char('/'))) {
            entries.clear();
            return false;
        }
        entry->Set_Texts(texts);
        entries.emplace_back(std::move(entry), stamp);
    }
    in >> magic;
    // The closing magic catches an index cut short after its last complete entry.
    if (in.status() != QDataStream::Ok || magic != Index_Magic) {
        entries.clear();
        return false;
    }
    return true;
}
