#pragma once

#include "settings/Quorel_Ini.h"

#include <QHash>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// The configuration folder as the workshop's client archive: the car and
// owner keys of every "*.cfg" file, read once and kept. Each listing checks
// the files again (inode, size, time of change) and reads only those that
// changed. A file is read up to the last of the nine keys and no further.

// The car and owner keys, in the order of the client list's columns with
// "Car_Jet" (searched, never listed) third.
enum Client_Key
{
    Client_Car_Model,
    Client_Car_Engine,
    Client_Car_Jet,
    Client_Date_Save,
    Client_Date_Mounting,
    Client_User_Name,
    Client_User_Phone,
    Client_User_Address,
    Client_Car_Comments,
    Client_Key_Count
};
const char* Client_Key_Name(int key);
// A value without the blanks and control characters around it.
QString Client_Trim(const QString& text);

struct Client_Entry
{
    QString File_Name;   // the name in the folder, ".cfg" included
    QString Car_Num;     // the base name: the name before its last "."
    bool Readable = false;
    // Per key: the value as the file reader gives it (remark stripped), empty
    // when the key is absent.
    std::array<QString, Client_Key_Count> Value;
    // Per key: the whole text after the key, blanks at both ends removed and
    // the remark not separated (what the search compares); nothing when absent.
    std::array<std::optional<QString>, Client_Key_Count> Raw;
    // Raw in upper case, and whether that kept its length.
    std::array<QString, Client_Key_Count> Raw_Upper;
    std::array<bool, Client_Key_Count> Upper_Same_Length{};

    // What decides that the file changed.
    quint64 Inode = 0;
    qint64 Size = -1;
    qint64 Change_Ns = 0;
    quint64 Generation = 0;   // the listing that saw it last
};

// Reads the nine keys of one file (first occurrence of each, as a lookup in
// the whole file would find it). A line that is not UTF-8 is read in the
// code page of the font character set charset (see Ini_File). False when
// the file cannot be read.
bool Read_Client_Keys(const QString& path, Client_Entry& entry, int charset = Ini_File::Western_Charset);

class Client_Archive
{
public:
    // The folder's "*.cfg" files (regular files only) in the order the
    // system lists them, each entry fresh. An empty list when the folder
    // does not exist. The pointers stay valid until the next listing.
    std::vector<const Client_Entry*> List(const QString& folder);

    // The code page of files that are not UTF-8, asked at each listing: the
    // selected language's in the program; windows-1252 while unset. When it
    // changes, every file is read again.
    std::function<int()> Charset;

    // Entries read from files in the last listing (changed or new ones).
    int Files_Read() const { return files_read_; }

private:
    QString folder_;
    int charset_ = Ini_File::Western_Charset;
    QHash<QString, Client_Entry> cache_;
    quint64 generation_ = 0;
    int files_read_ = 0;
};
