#include "files/Quorel_Client_Archive.h"

#include "settings/Quorel_Ini.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr const char* Key_Names[Client_Key_Count] = {"CAR_MODEL",     "CAR_ENGINE", "CAR_JET",
                                                    "DATE_SAVE",     "DATE_MOUNTING", "USER_NAME",
                                                    "USER_PHONE",    "USER_ADDRESS", "CAR_COMMENTS"};
constexpr const char* Key_Spellings[Client_Key_Count] = {"Car_Model",  "Car_Engine", "Car_Jet",
                                                        "Date_Save",  "Date_Mounting", "User_Name",
                                                        "User_Phone", "User_Address", "Car_Comments"};

bool Blank_Or_Control(unsigned char c) { return c <= 0x20 || c == 0x7F; }
bool Blank(unsigned char c) { return c == ' ' || c == '\t'; }

// The key of a line, as the file reader cuts it, when it is one of the nine.
int Line_Key(const char* line, qsizetype size, qsizetype& after_key)
{
    qsizetype first = 0;
    while (first < size && Blank_Or_Control(uchar(line[first])))
        ++first;
    if (first >= size || line[first] == '{' || line[first] == '[')
        return -1;
    qsizetype cut = first;
    while (cut < size && !Blank(uchar(line[cut])) && line[cut] != '=')
        ++cut;
    // The reader trims control characters from the key as well.
    qsizetype key_end = cut;
    while (key_end > first && Blank_Or_Control(uchar(line[key_end - 1])))
        --key_end;
    const qsizetype length = key_end - first;
    for (int k = 0; k < Client_Key_Count; ++k) {
        if (qsizetype(std::strlen(Key_Names[k])) != length)
            continue;
        if (qstrnicmp(line + first, Key_Names[k], size_t(length)) == 0) {
            after_key = cut;
            return k;
        }
    }
    return -1;
}

// The text after the key, as the reader takes it before it splits off the remark.
QString Raw_Rest(const char* line, qsizetype size, qsizetype cut, int charset)
{
    if (cut >= size)
        return QString();
    const bool at_equals = line[cut] == '=';
    QString rest = Client_Trim(Ini_Decode(QByteArray(line + cut + 1, size - cut - 1), charset));
    if (!at_equals && rest.startsWith(QLatin1Char('=')) && (rest.size() == 1 || Blank(uchar(rest.at(1).unicode()))))
        rest = Client_Trim(rest.mid(1));
    return rest;
}

bool Is_CFG_Name(const char* name, size_t length)
{
    return length > 4 && std::memcmp(name + length - 4, ".cfg", 4) == 0;
}

}   // namespace

QString Client_Trim(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && (text.at(first).unicode() <= 0x20 || text.at(first).unicode() == 0x7F))
        ++first;
    while (last > first && (text.at(last - 1).unicode() <= 0x20 || text.at(last - 1).unicode() == 0x7F))
        --last;
    return text.mid(first, last - first);
}


const char* Client_Key_Name(int key) { return key >= 0 && key < Client_Key_Count ? Key_Spellings[key] : ""; }

bool Read_Client_Keys(const QString& path, Client_Entry& entry, int charset)
{
    entry.Value = {};
    entry.Raw = {};
    entry.Raw_Upper = {};
    entry.Upper_Same_Length = {};
    entry.Readable = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    int found = 0;
    QByteArray pending;
    char buffer[8192];
    bool at_end = false;
    while (found < Client_Key_Count && !at_end) {
        const qint64 count = file.read(buffer, sizeof buffer);
        if (count < 0)
            return false;
        at_end = count == 0;
        pending.append(buffer, count);
        qsizetype start = 0;
        for (;;) {
            qsizetype end = start;
            while (end < pending.size() && pending.at(end) != '\r' && pending.at(end) != '\n')
                ++end;
            if (end >= pending.size() && !at_end)
                break;   // a line not yet whole
            qsizetype after_key = 0;
            const char* line = pending.constData() + start;
            const int key = Line_Key(line, end - start, after_key);
            if (key >= 0 && !entry.Raw[size_t(key)]) {
                entry.Raw[size_t(key)] = Raw_Rest(line, end - start, after_key, charset);
                Ini_File one;
                one.Parse(QByteArray(line, end - start), charset);
                if (!one.Entries().isEmpty())
                    entry.Value[size_t(key)] = one.Entries().first().value;
                if (++found == Client_Key_Count)
                    break;
            }
            if (end >= pending.size())
                break;
            start = end + 1;
        }
        pending.remove(0, qMin(start, pending.size()));
        if (at_end)
            break;
    }
    for (int k = 0; k < Client_Key_Count; ++k) {
        const std::optional<QString>& raw = entry.Raw[size_t(k)];
        entry.Raw_Upper[size_t(k)] = raw ? raw->toUpper() : QString();
        // Upper case that changes a text's length is compared the slow way.
        entry.Upper_Same_Length[size_t(k)] = !raw || entry.Raw_Upper[size_t(k)].size() == raw->size();
    }
    entry.Readable = true;
    return true;
}

std::vector<const Client_Entry*> Client_Archive::List(const QString& folder)
{
    files_read_ = 0;
    const int charset = Charset ? Charset() : Ini_File::Western_Charset;
    if (folder != folder_ || charset != charset_) {
        cache_.clear();
        folder_ = folder;
        charset_ = charset;
    }
    std::vector<const Client_Entry*> entries;
    const QByteArray folder_bytes = QFile::encodeName(folder);
    DIR* dir = folder.isEmpty() ? nullptr : ::opendir(folder_bytes.constData());
    if (!dir) {
        cache_.clear();
        return entries;
    }
    ++generation_;
    std::vector<QString> order;
    order.reserve(size_t(cache_.size()));
    const int dir_fd = ::dirfd(dir);
    while (const dirent* item = ::readdir(dir)) {
        const size_t length = std::strlen(item->d_name);
        if (!Is_CFG_Name(item->d_name, length))
            continue;
        struct stat info;
        if (::fstatat(dir_fd, item->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode))
            continue;
        QString name = QFile::decodeName(QByteArray::fromRawData(item->d_name, qsizetype(length)));
        const qint64 change_ns = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
        Client_Entry& entry = cache_[name];
        if (entry.File_Name.isEmpty() || entry.Inode != quint64(info.st_ino) || entry.Size != info.st_size ||
            entry.Change_Ns != change_ns) {
            entry.File_Name = name;
            entry.Car_Num = name.left(name.lastIndexOf(QLatin1Char('.')));
            entry.Inode = quint64(info.st_ino);
            entry.Size = info.st_size;
            entry.Change_Ns = change_ns;
            Read_Client_Keys(folder + QLatin1Char('/') + name, entry, charset);
            ++files_read_;
        }
        entry.Generation = generation_;
        order.push_back(std::move(name));
    }
    ::closedir(dir);
    // Files gone from the folder leave the cache.
    if (qsizetype(order.size()) != cache_.size())
        cache_.removeIf([this](const QHash<QString, Client_Entry>::iterator& it) {
            return it.value().Generation != generation_;
        });
    entries.reserve(order.size());
    for (const QString& name : order)
        entries.push_back(&*cache_.constFind(name));
    return entries;
}
