#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <optional>

// The key-value text format shared by the settings file and the
// configuration files: one "KEY value {remark}" entry per line, CR LF,
// keys padded to 29 characters. Entries keep their file order, unknown keys
// survive a rewrite in place, and duplicates remain (lookups take the first).
//
// Files are written in UTF-8, without a byte-order mark, so that every
// letter typed survives; keys and numbers are plain ASCII and read the same
// in any 8-bit code page. A file that is not valid UTF-8 was written by the
// Windows tools in an 8-bit code page: it is read in the code page of the
// font character set the reader names (Code_Page_Name), for the files of a
// car the selected language's. A byte-order mark at the start is skipped.
class Ini_File
{
public:
    // Code page of a file that is not UTF-8: a font character set number.
    static constexpr int Western_Charset = 0;   // windows-1252
    // The settings file names its own: the character set key (language
    // name + "_C") of the "Language" it holds; windows-1252 without them.
    static constexpr int Own_Language_Charset = -1;

    struct Entry
    {
        QString key;     // upper-cased, trimmed
        QString value;   // " " when the line held none
        QString remark;  // " " when the line held none
    };

    // Parses one file's bytes (see Ini_Decode); lines that are empty or
    // start with "{" or "[" after leading blanks and control characters are
    // skipped.
    void Parse(const QByteArray& text, int charset = Western_Charset);
    // The entries as UTF-8 text.
    QByteArray Serialise() const;

    // Settings and configuration files hold a few kilobytes. A larger file
    // is no such file: it is not read (every lookup would crawl through it),
    // and it is never rewritten.
    static constexpr qint64 Max_File_Bytes = 1 << 20;

    // Ini_Load: true when the file existed and was read. The lists are
    // emptied first either way. A file that exists and is not read leaves
    // the reason in Error().
    bool Ini_Load(const QString& path, int charset = Western_Charset);
    bool Ini_Load(QIODevice& device, int charset = Western_Charset);
    // Why the last load or open for writing failed; empty after a success
    // and for a file that does not exist.
    const QString& Error() const { return error_; }
    // Ini_Open_For_Write: reads an existing file into the lists, else empties them.
    // False when the file exists but cannot be read: saving would then lose
    // its entries, so callers leave it alone.
    bool Ini_Open_For_Write(const QString& path, int charset = Western_Charset);
    // Replaces the whole file atomically. Returns false when it could not be written.
    bool Ini_Save(const QString& path) const;
    bool Ini_Save(QIODevice& device) const;

    const Entry* Ini_Find(const QString& key) const;
    std::optional<QString> Ini_Read_Text(const QString& key) const;
    std::optional<int> Ini_Read_Int(const QString& key) const;
    std::optional<bool> Ini_Read_Bool(const QString& key) const;

    void Ini_Set(const QString& key, const QString& value, const QString& remark);
    // A string literal must not fall to the bool overload.
    void Ini_Set(const QString& key, const char* value, const QString& remark);
    void Ini_Set(const QString& key, int value, const QString& remark);
    void Ini_Set(const QString& key, bool value, const QString& remark);
    // Removes every entry of the key, duplicates included.
    void Ini_Delete(const QString& key);
    void Clear() { entries_.clear(); }

    const QList<Entry>& Entries() const { return entries_; }

private:
    void Parse_Text(const QString& all);

    QList<Entry> entries_;
    QString error_;
};

// Open for writing, set one key, save.
bool Ini_Set_One(const QString& path, const QString& key, const QString& value, const QString& remark,
                 int charset = Ini_File::Western_Charset);

// The text of a key-value file's bytes: UTF-8 when they are valid UTF-8,
// else the code page of the font character set.
QString Ini_Decode(const QByteArray& bytes, int charset);

// Integer conversion of a whole value: optional sign, decimal digits, or "$"
// and hexadecimal digits.
std::optional<int> Ini_To_Int(const QString& text);
