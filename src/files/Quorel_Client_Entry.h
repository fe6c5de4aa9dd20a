#pragma once

#include "files/Quorel_Client_File_System.h"
#include "settings/Quorel_Ini.h"

#include <QString>
#include <QStringView>

#include <array>
#include <memory>
#include <optional>

class QIODevice;

// One client file as the archive keeps it: its name, its stamp and its car
// and owner keys. Built once (on the archive's scanning thread) and never
// changed after: a changed file gives a new entry.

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
// The keys the search compares: all but the comments.
inline constexpr int Client_Searched_Keys = Client_Car_Comments;

const char* Client_Key_Name(int key);
// A value without the blanks and control characters around it.
QString Client_Trim(const QString& text);
inline bool Client_Blank(QChar c) { return c.unicode() <= 0x20 || c.unicode() == 0x7F; }

// A search text prepared once for a walk over many entries.
struct Client_Search_Text
{
    explicit Client_Search_Text(const QString& text = QString());
    QString Text;
    QString Upper;
    // A text that begins or ends with a blank never matches a key's text.
    bool Keys_Can_Match = false;
    // Upper case kept the text's length (else every key is compared the slow way).
    bool Same_Length = true;
    quint64 Prefix = 0;   // the first four upper-case characters, as an entry keeps them
    quint64 Mask = 0;
    // The first eight characters, upper case and as typed, for the rows.
    std::array<quint64, 2> Upper8{};
    std::array<quint64, 2> Exact8{};
    std::array<quint64, 2> Mask8{};
};

// An entry's searched texts in a few bytes, kept by the archive in two
// arrays in walk order: a keystroke rules most entries out from the first
// (four characters of each key), a few more from the second (the next
// four), without touching the entries themselves.
struct Client_Search_Row
{
    std::array<quint64, Client_Searched_Keys> Upper4{};   // first four units of each key, upper case
    std::array<quint16, Client_Searched_Keys> Length{};   // held at 0xFFFF
    quint64 Car_Num4 = 0;
    quint16 Car_Num_Length = 0xFFFF;
    quint16 Present = 0;   // searched keys present; none for an unreadable file
    quint16 Slow = 0;      // keys compared the slow way
};
struct Client_Search_Row_More
{
    std::array<quint64, Client_Searched_Keys> Upper4{};   // units five to eight
    quint64 Car_Num4 = 0;
};
// False when the entry cannot match; true when it may (Matches decides).
bool Client_May_Match(const Client_Search_Row& row, const Client_Search_Row_More& more,
                      const Client_Search_Text& search);

class Client_Entry
{
public:
    QString File_Name;   // the name in the folder, ".cfg" included
    bool Readable = false;

    // The base name: the name before its last ".".
    QStringView Car_Num() const;
    // The value as the file reader gives it (remark stripped); empty when
    // the key is absent.
    QString Value(int key) const;
    QStringView Value_View(int key) const;
    bool Has(int key) const { return key >= 0 && key < Client_Key_Count && (present_ >> key) & 1; }
    // The whole text after the key, blanks at both ends removed and the
    // remark not separated (what the search compares); nothing when absent.
    std::optional<QString> Raw(int key) const;

    // The match test: a searched key whose text, cut to the search text's
    // length and trimmed, equals it in upper case; else the car number
    // equal to the search text, case included.
    bool Matches(const Client_Search_Text& search) const;
    void Search_Row(Client_Search_Row& row, Client_Search_Row_More& more) const;

    // Sets the texts from what a reader found: per key, the raw text and
    // the value, or nothing for an absent key.
    struct Key_Texts
    {
        std::optional<QString> Raw;
        QString Value;
    };
    void Set_Texts(const std::array<Key_Texts, Client_Key_Count>& texts);
    // Same readability and texts.
    bool Same_Texts(const Client_Entry& other) const
    {
        return Readable == other.Readable && present_ == other.present_ && texts_ == other.texts_ &&
               raw_ == other.raw_ && value_ == other.value_;
    }

private:
    bool Key_Begins_With(int key, const Client_Search_Text& search) const;

    struct Span
    {
        qint32 At = 0;
        qint32 Length = 0;
        bool operator==(const Span&) const = default;
    };
    // Every raw text, then the values that are not the beginning of their raw text.
    QString texts_;
    std::array<Span, Client_Key_Count> raw_{};
    std::array<Span, Client_Key_Count> value_{};
    quint16 present_ = 0;
    // Keys whose upper case is not that of each character on its own
    // (a letter that becomes two): compared the slow way.
    quint16 slow_ = 0;
    std::array<quint64, Client_Searched_Keys> prefix_{};
};

using Client_Entry_Ptr = std::shared_ptr<const Client_Entry>;

// Reads the nine keys of one file (first occurrence of each, as a lookup in
// the whole file would find it), up to the last of them and no further.
// False when the file cannot be read.
// A line that is not UTF-8 is read in the code page of the font character
// set charset (see Ini_File).
bool Read_Client_Keys(QIODevice& device, Client_Entry& entry, int charset = Ini_File::Western_Charset);
bool Read_Client_Keys(const QString& path, Client_Entry& entry, int charset = Ini_File::Western_Charset);
