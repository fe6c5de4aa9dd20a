#pragma once

#include "settings/Quorel_Ini.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The configuration password as the ECU keeps it, and the passwords this
// computer remembers. Pure functions and one small file class.

inline constexpr int Password_Block_Size = 64;   // data bytes of commands 0x32 and 0x38
inline constexpr int Password_Max_Length = 8;
inline constexpr int Password_Date_Length = 10;
inline constexpr int Owner_Text_Max = 46;        // name, phone and comment with their separators
inline constexpr int Owner_Display_Width = 45;

// The 10-character date of setting ("dd.MM.yyyy").
QString Password_Date_Text(const QDate& date);

// What a password block holds.
struct Password_Block_Content
{
    QString Password;
    QString Date;
    QString Name;
    QString Phone;
    QStringList Comment;   // one entry a comment part
    QString Owner_Text;    // bytes 9 .. 64 as read (date and owner parts)
};

// data: the 64 data bytes. 0xFF bytes are dropped wherever they stand; the
// owner part is read only when the password is not empty. A run of "/"
// numbers the part that follows (1 name, 2 phone, 3 comment).
Password_Block_Content Decode_Password_Block(const QByteArray& data);
// The 64 data bytes of the write: password padded with 0xFF to 8 bytes, then
// the owner text, padded with 0xFF and cut at 64 bytes.
QByteArray Password_Block_Payload(const QString& password, const QString& owner_text);

// A comment as it travels: blanks trimmed at both ends, line breaks CR LF.
QString Comment_On_Wire(const QString& comment);
// date + "/" name + "//" phone + "///" comment, each part only when present.
QString Compose_Owner_Text(const QString& date, const QString& name, const QString& phone, const QString& comment);

// Characters left for the owner parts: 46 less each present part with its
// separator; never below 0.
int Owner_Free(const QString& name, const QString& phone, const QString& comment);
// Length an owner box may take when it is entered: a box with text its
// length + free, an empty one free less its separator (1 name, 2 phone,
// 3 comment); 0 means read-only.
int Owner_Box_Limit(int text_length, int free, int separator_length);

// A character the password and owner boxes accept: one the ECU's code page
// carries that encodes neither to 0x00 nor to 0xFF.
bool Password_Char_Acceptable(QChar c);
// text without the characters the boxes refuse.
QString Password_Acceptable_Part(const QString& text);

// The owner display: name, phone, date of setting and comment under their
// captions, aligned in a column of 45 characters.
struct Owner_Captions
{
    QString Name, Phone, Date, Comment;
};
QStringList Owner_Display_Lines(const Owner_Captions& captions, const QString& name, const QString& phone,
                                const QString& date, const QString& comment);

// "Passwords.txt": one "password date time {owner}" entry a password in the
// settings file's key-value format. Lookup ignores letter case. The file
// holds passwords in clear, so it is written whole and readable by its
// owner only.
class Remembered_Passwords
{
public:
    static constexpr const char* File_Name = "Passwords.txt";

    // charset: the code page of an old file that is not UTF-8 (Ini_File).
    explicit Remembered_Passwords(QString path, int charset = Ini_File::Western_Charset) : path_(std::move(path)), charset_(charset) {}
    const QString& Path() const { return path_; }

    // Whether a password can stand as a key of the file: no blank or
    // control character, no "=", not beginning with "{" or "[". Others are
    // never stored nor found.
    static bool Key_Storable(const QString& password);

    // A missing or unreadable file remembers nothing.
    bool Holds(const QString& password) const;
    // Adds or replaces the entry; the remark's line feeds become blanks and
    // carriage returns go. False, with the system's reason, when the file
    // could not be read or written (it then stays as it was).
    bool Store(const QString& password, const QString& remark, const QDateTime& at, QString* error = nullptr) const;

private:
    QString path_;
    int charset_;
};

// Writes bytes whole and atomically, readable and writable by the owner
// only, whatever the file's mode was.
bool Save_Private_File(const QString& path, const QByteArray& bytes, QString* error = nullptr);
