/*
 * Keeps the chosen language and serves its texts. Text looks a key up in the selected language's
 * parsed file. It falls back to built-in English when the language is English, the file is
 * missing, too large or unreadable, or the key is absent or empty. Table caches the parse by path,
 * modification time, size and charset, and reads the file again only when one of these differs.
 * Select_Language and Set_English_Menu notify the listeners added with Add_Listener. One
 * process-wide instance sits behind Language().
 */
#include "language/Quorel_Language_State.h"

#include "language/Quorel_Language_En.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// A language file holds some hundred kilobytes at most. A larger one is not
// read: every text falls back to English, as for a missing file.
constexpr qint64 Max_Language_File_Bytes = 1 << 20;

} // namespace

QString Language_State::File_Path() const
{
    return Folder + QLatin1Char('/') + Language_Name + QStringLiteral(".lng");
}

const Language_Table& Language_State::Table()
{
    // A shared empty table is returned for English and for every failure, so Find on it misses and
    // Text falls back to English.
    static const Language_Table no_table;
    if (Is_English())
        return no_table;

    const QString path = File_Path();
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > Max_Language_File_Bytes) {
        // Dropping the table here means a file that disappears is not served from the cache.
        Drop_Table();
        return no_table;
    }
    const QDateTime time = info.lastModified();
    const qint64 size = info.size();
    // Each of the five values must match for a cache hit. A new charset alone forces a new parse.
    if (table_valid_ && table_path_ == path && table_time_ == time && table_size_ == size
        && table_charset_ == Font_Charset)
        return table_;

    // Dropped before reading, so a failed read below leaves no valid table behind.
    Drop_Table();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return no_table;   // unreadable: English, like a missing file
    // Read no more than the limit even when the file grew since it was looked at.
    const QByteArray bytes = file.read(Max_Language_File_Bytes + 1);
    if (bytes.size() > Max_Language_File_Bytes)
        return no_table;
    table_ = Parse_Language_File(bytes, Font_Charset);
    table_path_ = path;
    table_time_ = time;
    table_size_ = size;
    table_charset_ = Font_Charset;
    table_valid_ = true;
    ++table_loads_;
    return table_;
}

void Language_State::Drop_Table()
{
    table_ = {};
    table_path_.clear();
    table_time_ = {};
    // -1 never equals a real file size, so a dropped table can never match the cache test.
    table_size_ = -1;
    table_valid_ = false;
}

QString Language_State::Text(const QString& key)
{
    if (Is_English())
        return English_Text(key);
    const std::optional<QString> text = Table().Find(key);
    // An empty translation counts as missing and falls back to English.
    if (text && !text->isEmpty())
        return *text;
    return English_Text(key);
}

QString Language_State::Menu_Text(const QString& key)
{
    // With English_Menu on, menu texts stay English whatever language is chosen.
    return English_Menu ? English_Text(key) : Text(key);
}

QString Language_State::Wrap_Hint(const QString& text) const
{
    return ::Wrap_Hint(text, Hint_Length);
}

void Language_State::List_Languages()
{
    // English always comes first, whatever files the folder holds.
    Languages = {QStringLiteral("English")};
    QDir dir(Folder);
    dir.setNameFilters({QStringLiteral("*.lng")});
    // Hidden and system files are listed too.
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    dir.setSorting(QDir::Unsorted);   // the order the file system gives
    for (const QString& file : dir.entryList()) {
        // The cap of 20 includes English, so at most 19 files are offered.
        if (Languages.size() >= Max_Languages)
            break;
        // The name is the text before the first dot. A file named only ".lng" gives an empty name
        // and is skipped.
        const QString name = file.section(QLatin1Char('.'), 0, 0);
        if (!name.isEmpty())
            Languages.append(name);
    }
}

bool Language_State::Select_Language(const QString& name)
{
    // Matched without case; Language_Name then takes the spelling as listed.
    const auto listed = std::find_if(Languages.cbegin(), Languages.cend(), [&](const QString& entry) {
        return entry.compare(name, Qt::CaseInsensitive) == 0;
    });
    const bool found = listed != Languages.cend();
    if (found) {
        English_Menu = false;
        Language_Name = *listed;
    }
    // Font keys are loaded and listeners notified even when the name is not listed.
    Load_Font_Keys.Run(*this);
    Notify(false);
    return found;
}

void Language_State::Set_English_Menu(bool on)
{
    English_Menu = on;
    Notify(true);
}

int Language_State::Add_Listener(Apply_Listener listener)
{
    const int id = next_listener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Language_State::Remove_Listener(int id)
{
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void Language_State::Notify(bool frame_only)
{
    // A listener may add or remove listeners while it runs.
    const auto listeners = listeners_;
    for (const auto& entry : listeners)
        if (entry.second)
            entry.second(frame_only);
}

// Cuts at the first space at or after target characters. For example, 70 characters at width 30
// give lines = 70/30 + 1 = 3 and target = 70/3 = 23. Each piece therefore reaches at least the
// 23rd character, ending at a space, until 23 or fewer remain.
QString Wrap_Hint(const QString& text, int width)
{
    if (width <= 0)
        return text;   // no line length to aim at
    QString s = text;
    qsizetype length = s.size();
    const qsizetype lines = length / width + 1;
    const qsizetype target = length / lines;
    QString result;
    while (length > target) {
        // First space at a 1-based position >= target, else the whole rest.
        qsizetype i = s.indexOf(QLatin1Char(' '), std::max<qsizetype>(target, 1) - 1);
        // With no space ahead, the whole rest becomes the last piece.
        i = i < 0 ? length : i + 1;
        result += s.left(i);
        if (i < length) {
            result += QLatin1Char('\n');
            s.remove(0, i);
        } else {
            s.clear();
        }
        length = s.size();
    }
    return result + s;
}

namespace {

Language_State& Instance()
{
    static Language_State state;
    return state;
}

} // namespace

Language_State& Language() { return Instance(); }

// A fresh state drops the cached table, the listeners and the chosen language.
void Reset_Language_State() { Instance() = Language_State(); }

void Set_Language_Folder(const QString& folder)
{
    Instance().Folder = folder;
    // The cached table is dropped, so the next Text reads from the new folder.
    Instance().Drop_Table();
}

void Set_Program_Folder(const QString& program_folder)
{
    Set_Language_Folder(program_folder + QStringLiteral("/Language"));
}
