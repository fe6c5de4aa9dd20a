#include "settings/Quorel_Ini.h"

#include "core/Quorel_Atomic_Save.h"
#include "language/Quorel_Code_Page.h"

#include <QFile>
#include <QStringDecoder>

#include <limits>

namespace {

constexpr int Key_Width = 29;

// A byte-order mark that is not the file's first (a second one, or one at
// the start of a copied line) counts as a blank.
bool Is_Blank_Or_Control(QChar c)
{
    return c.unicode() <= 0x20 || c.unicode() == 0x7F || c.unicode() == 0xFEFF;
}

bool Is_Blank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Trims blanks and control characters at both ends. QString::trimmed would
// also eat 8-bit characters such as the no-break space.
QString Trim_Blanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && Is_Blank_Or_Control(text.at(first)))
        ++first;
    while (last > first && Is_Blank_Or_Control(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

// Keys are stored upper-cased letter by letter, and only where the capital
// turns back into the same letter: a key the program does not know must be
// written back as the same key, whatever code page it was read in. "µ" (its
// capital is the Greek "Μ"), the Turkish dotless "ı" (capital "I") and "ß"
// (no capital of its own) stay as they are.
QString Upper_Key(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        const QChar upper = c.toUpper();
        if (upper != c && upper.toLower() == c)
            c = upper;
    }
    return result;
}

// Line breaks inside a value would split the entry on the next read.
QString One_Line(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return result;
}

void Split_Value_And_Remark(const QString& rest, QString& value, QString& remark)
{
    // A value may itself hold braces ("Filter {new} fitted {remark}"): when
    // the line ends in "}", the remark starts at the last " {".
    if (rest.endsWith(QLatin1Char('}'))) {
        const qsizetype open = rest.lastIndexOf(QLatin1String(" {"));
        if (open >= 0) {
            value = Trim_Blanks(rest.left(open));
            remark = Trim_Blanks(rest.mid(open + 2, rest.size() - (open + 2) - 1));
            return;
        }
    }
    const qsizetype open = rest.indexOf(QLatin1Char('{'));
    if (open < 0) {
        value = rest;
        remark = QStringLiteral(" ");
        return;
    }
    value = Trim_Blanks(rest.left(open));
    QString tail = rest.mid(open + 1);
    if (tail.endsWith(QLatin1Char('}')))
        tail.chop(1);
    remark = Trim_Blanks(tail);
}

} // namespace

std::optional<int> Ini_To_Int(const QString& text)
{
    qsizetype pos = 0;
    bool negative = false;
    if (pos < text.size() && (text.at(pos) == QLatin1Char('+') || text.at(pos) == QLatin1Char('-'))) {
        negative = text.at(pos) == QLatin1Char('-');
        ++pos;
    }
    if (pos >= text.size())
        return std::nullopt;

    if (text.at(pos) == QLatin1Char('$')) {
        ++pos;
        if (pos >= text.size())
            return std::nullopt;
        quint64 magnitude = 0;
        for (; pos < text.size(); ++pos) {
            const char16_t c = text.at(pos).unicode();
            int d;
            if (c >= u'0' && c <= u'9')
                d = c - u'0';
            else if (c >= u'a' && c <= u'f')
                d = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                d = c - u'A' + 10;
            else
                return std::nullopt;
            magnitude = magnitude * 16 + quint64(d);
            if (magnitude > 0xFFFFFFFFull)
                return std::nullopt;
        }
        // Hexadecimal covers the full 32-bit pattern ("$FFFFFFFF" is -1).
        const qint32 bits = qint32(quint32(magnitude));
        if (negative)
            return bits == std::numeric_limits<qint32>::min() ? std::optional<int>() : std::optional<int>(-bits);
        return bits;
    }

    qint64 magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const char16_t c = text.at(pos).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    const qint64 result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return std::nullopt;
    return int(result);
}

namespace {

// The text of bytes that are valid UTF-8 (a byte-order mark at the start
// skipped); nothing for any others.
std::optional<QString> Utf8_Text(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString Ini_Decode(const QByteArray& bytes, int charset)
{
    if (std::optional<QString> text = Utf8_Text(bytes))
        return *text;
    return Decode_Code_Page(bytes, charset);
}

void Ini_File::Parse(const QByteArray& text, int charset)
{
    if (const std::optional<QString> utf8 = Utf8_Text(text)) {
        Parse_Text(*utf8);
        return;
    }
    if (charset == Own_Language_Charset) {
        // The keys are ASCII: read byte for byte, the file's language and its
        // character set key are found whatever the code page.
        Parse_Text(QString::fromLatin1(text));
        charset = Western_Charset;
        const std::optional<QString> language = Ini_Read_Text(QStringLiteral("Language"));
        if (language && !Trim_Blanks(*language).isEmpty())
            charset = Ini_Read_Int(*language + QStringLiteral("_C")).value_or(Western_Charset);
    }
    Parse_Text(Decode_Code_Page(text, charset));
}

void Ini_File::Parse_Text(const QString& all)
{
    entries_.clear();
    qsizetype start = 0;
    while (start <= all.size()) {
        qsizetype end = start;
        while (end < all.size() && all.at(end) != QLatin1Char('\r') && all.at(end) != QLatin1Char('\n'))
            ++end;
        const QString raw = all.mid(start, end - start);
        // CR LF, LF and CR each end a line.
        if (end < all.size() && all.at(end) == QLatin1Char('\r') && end + 1 < all.size()
            && all.at(end + 1) == QLatin1Char('\n'))
            ++end;
        start = end + 1;

        qsizetype first = 0;
        while (first < raw.size() && Is_Blank_Or_Control(raw.at(first)))
            ++first;
        if (first >= raw.size())
            continue;
        const QString line = raw.mid(first);
        if (line.startsWith(QLatin1Char('{')) || line.startsWith(QLatin1Char('[')))
            continue;

        qsizetype cut = 0;
        while (cut < line.size() && !Is_Blank(line.at(cut)) && line.at(cut) != QLatin1Char('='))
            ++cut;

        Entry entry;
        entry.key = Upper_Key(Trim_Blanks(line.left(cut)));
        QString rest;
        if (cut < line.size()) {
            const bool at_equals = line.at(cut) == QLatin1Char('=');
            rest = Trim_Blanks(line.mid(cut + 1));
            // "key = value": the "=" stands on its own after the blank.
            if (!at_equals && rest.startsWith(QLatin1Char('='))
                && (rest.size() == 1 || Is_Blank(rest.at(1))))
                rest = Trim_Blanks(rest.mid(1));
        }
        if (rest.isEmpty()) {
            entry.value = QStringLiteral(" ");
            entry.remark = QStringLiteral(" ");
        } else {
            Split_Value_And_Remark(rest, entry.value, entry.remark);
        }
        entries_.append(entry);
    }
}

QByteArray Ini_File::Serialise() const
{
    QString out;
    for (const Entry& entry : entries_) {
        const QString key = One_Line(entry.key);
        // A line without a key ("=value") is written as it was read: padded
        // blanks alone would make the value's first word the key.
        if (key.isEmpty())
            out += QLatin1Char('=') + QString(Key_Width - 1, QLatin1Char(' '));
        else if (key.size() >= Key_Width)
            // A letter beyond the 16-bit range is not cut in half.
            out += key.left(key.at(Key_Width - 1).isHighSurrogate() ? Key_Width - 1 : Key_Width) + QLatin1Char(' ');
        else
            out += key.leftJustified(Key_Width, QLatin1Char(' '));
        out += One_Line(entry.value);
        out += QLatin1String(" {");
        out += One_Line(entry.remark);
        out += QLatin1String("}\r\n");
    }
    return out.toUtf8();
}

bool Ini_File::Ini_Load(const QString& path, int charset)
{
    entries_.clear();
    error_.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.exists())
            error_ = file.errorString();
        return false;
    }
    return Ini_Load(file, charset);
}

bool Ini_File::Ini_Load(QIODevice& device, int charset)
{
    entries_.clear();
    error_.clear();
    // A file that is too large is not read beyond the limit.
    QByteArray text;
    bool too_large = false;
    if (device.isSequential()) {
        // A stream shows its size by one byte beyond the limit.
        text = device.read(Max_File_Bytes + 1);
        too_large = text.size() > Max_File_Bytes;
    } else {
        too_large = device.size() - device.pos() > Max_File_Bytes;
        if (!too_large)
            text = device.readAll();
    }
    if (too_large) {
        error_ = QStringLiteral("File too large for a settings or configuration file (more than %1 bytes)")
                     .arg(Max_File_Bytes);
        return false;
    }
    Parse(text, charset);
    return true;
}

bool Ini_File::Ini_Open_For_Write(const QString& path, int charset)
{
    entries_.clear();
    error_.clear();
    if (!QFile::exists(path))
        return true;
    return Ini_Load(path, charset);
}

bool Ini_File::Ini_Save(const QString& path) const
{
    return Atomic_Save(path, Serialise()).Ok;
}

bool Ini_File::Ini_Save(QIODevice& device) const
{
    const QByteArray text = Serialise();
    return device.write(text) == text.size();
}

const Ini_File::Entry* Ini_File::Ini_Find(const QString& key) const
{
    const QString wanted = Trim_Blanks(key);
    for (const Entry& entry : entries_)
        if (entry.key.compare(wanted, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

std::optional<QString> Ini_File::Ini_Read_Text(const QString& key) const
{
    const Entry* entry = Ini_Find(key);
    if (!entry)
        return std::nullopt;
    return entry->value;
}

std::optional<int> Ini_File::Ini_Read_Int(const QString& key) const
{
    const Entry* entry = Ini_Find(key);
    if (!entry)
        return std::nullopt;
    return Ini_To_Int(entry->value);
}

std::optional<bool> Ini_File::Ini_Read_Bool(const QString& key) const
{
    const Entry* entry = Ini_Find(key);
    if (!entry)
        return std::nullopt;
    const QString upper = entry->value.toUpper();
    if (upper == QLatin1String("TRUE"))
        return true;
    if (upper == QLatin1String("FALSE"))
        return false;
    return std::nullopt;
}

void Ini_File::Ini_Set(const QString& key, const QString& value, const QString& remark)
{
    for (Entry& entry : entries_) {
        if (entry.key.compare(key, Qt::CaseInsensitive) == 0) {
            entry = Entry{key, value, remark};
            return;
        }
    }
    entries_.append(Entry{key, value, remark});
}

void Ini_File::Ini_Set(const QString& key, const char* value, const QString& remark)
{
    Ini_Set(key, QString::fromUtf8(value), remark);
}

void Ini_File::Ini_Set(const QString& key, int value, const QString& remark)
{
    Ini_Set(key, QString::number(value), remark);
}

void Ini_File::Ini_Set(const QString& key, bool value, const QString& remark)
{
    Ini_Set(key, value ? QStringLiteral("True") : QStringLiteral("False"), remark);
}

void Ini_File::Ini_Delete(const QString& key)
{
    entries_.removeIf([&](const Entry& entry) { return entry.key.compare(key, Qt::CaseInsensitive) == 0; });
}

bool Ini_Set_One(const QString& path, const QString& key, const QString& value, const QString& remark, int charset)
{
    Ini_File ini;
    if (!ini.Ini_Open_For_Write(path, charset))
        return false;
    ini.Ini_Set(key, value, remark);
    return ini.Ini_Save(path);
}
