/*
 * Reads the nine car and owner keys of a client file line by line, keeps them in one string per
 * entry, and answers searches against them. Read_Client_Keys cuts each line's key the way the ini
 * reader does, keeps the raw text after it and the value the ini parser gives for that line alone,
 * then hands both to Set_Texts. Set_Texts packs the texts and works out upper-case prefixes and
 * which keys need the slow comparison. Search_Row condenses these into the archive's compact rows,
 * so a search runs Client_May_Match on the rows first and Matches only on the entries that pass.
 */
#include "files/Quorel_Client_Entry.h"

#include "settings/Quorel_Ini.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

// Compared without case against a line's key; Key_Spellings holds the same keys in the mixed case
// that Client_Key_Name returns.
constexpr const char* Key_Names[Client_Key_Count] = {"CAR_MODEL",     "CAR_ENGINE", "CAR_JET",
                                                    "DATE_SAVE",     "DATE_MOUNTING", "USER_NAME",
                                                    "USER_PHONE",    "USER_ADDRESS", "CAR_COMMENTS"};
constexpr const char* Key_Spellings[Client_Key_Count] = {"Car_Model",  "Car_Engine", "Car_Jet",
                                                        "Date_Save",  "Date_Mounting", "User_Name",
                                                        "User_Phone", "User_Address", "Car_Comments"};

// Blank_Or_Control is trimmed around a key, but only Blank (space or tab) or '=' ends it.
bool Blank_Or_Control(unsigned char c) { return c <= 0x20 || c == 0x7F; }
bool Blank(unsigned char c) { return c == ' ' || c == '\t'; }

// The key of a line, as the file reader cuts it, when it is one of the nine.
int Line_Key(const char* line, qsizetype size, qsizetype& after_key)
{
    // Leading blanks and control bytes are skipped; a line that is empty after them, or starts
    // with '{' or '[', holds no key and gives -1.
    qsizetype first = 0;
    while (first < size && Blank_Or_Control(uchar(line[first])))
        ++first;
    if (first >= size || line[first] == '{' || line[first] == '[')
        return -1;
    // cut stops at the first space, tab or '=' and is handed to Raw_Rest, so for "User_Name = Ann"
    // it points at the space after the key.
    qsizetype cut = first;
    while (cut < size && !Blank(uchar(line[cut])) && line[cut] != '=')
        ++cut;
    // The reader trims control characters from the key as well.
    qsizetype key_end = cut;
    while (key_end > first && Blank_Or_Control(uchar(line[key_end - 1])))
        --key_end;
    // The length is checked first because qstrnicmp compares only length units, so a bare "CAR"
    // would otherwise pass as "CAR_MODEL".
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
    // Nothing follows the key: the key still counts as present, with an empty text.
    if (cut >= size)
        return QString();
    // The character at cut is skipped; when it was a blank, an '=' standing alone after the trim
    // is dropped too, so "Car_Model = Golf" and "Car_Model=Golf" both give "Golf", while
    // "Car_Model =Golf" gives "=Golf".
    const bool at_equals = line[cut] == '=';
    QString rest = Client_Trim(Ini_Decode(QByteArray(line + cut + 1, size - cut - 1), charset));
    if (!at_equals && rest.startsWith(QLatin1Char('=')) && (rest.size() == 1 || Blank(uchar(rest.at(1).unicode()))))
        rest = Client_Trim(rest.mid(1));
    return rest;
}

// Up to four UTF-16 units, the first in the lowest bits.
quint64 Pack_Prefix(QStringView text)
{
    // Example: "AB" packs to 0x00420041, 'A' in bits 0 to 15 and 'B' in bits 16 to 31; positions
    // past the text stay zero.
    quint64 packed = 0;
    const qsizetype n = std::min<qsizetype>(text.size(), 4);
    for (qsizetype i = 0; i < n; ++i)
        packed |= quint64(text.at(i).unicode()) << (16 * i);
    return packed;
}

// n = 2 keeps the low 32 bits, n of four or more keeps all 64, n of zero or less keeps none.
quint64 Prefix_Mask(qsizetype n) { return n >= 4 ? ~quint64(0) : n <= 0 ? 0 : (quint64(1) << (16 * n)) - 1; }

// Eight units in two words.
std::array<quint64, 2> Pack8(QStringView text)
{
    // Units five to eight go into the second word, which stays zero for a text of four units or
    // fewer.
    return {Pack_Prefix(text.left(4)), text.size() > 4 ? Pack_Prefix(text.mid(4, 4)) : 0};
}

std::array<quint64, 2> Mask8(qsizetype n) { return {Prefix_Mask(n), Prefix_Mask(n - 4)}; }

// The upper case of each unit on its own.
void Upper_Each(QString& text)
{
    // Each unit stays one unit, so the packed positions line up with the raw text; keys where this
    // differs from whole-text upper case are marked slow and bypass the row test.
    for (QChar& c : text)
        c = c.toUpper();
}

}   // namespace

QString Client_Trim(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && Client_Blank(text.at(first)))
        ++first;
    while (last > first && Client_Blank(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

const char* Client_Key_Name(int key) { return key >= 0 && key < Client_Key_Count ? Key_Spellings[key] : ""; }

// Mask and Prefix follow the upper-case length and Mask8 the typed length; Prefix and Upper8 are
// only compared when Same_Length holds, so the two agree there.
Client_Search_Text::Client_Search_Text(const QString& text) : Text(text), Upper(text.toUpper())
{
    // A trimmed cut text never begins or ends with a blank, so a search that does cannot equal any
    // key.
    Keys_Can_Match = !Upper.isEmpty() && !Client_Blank(Upper.front()) && !Client_Blank(Upper.back());
    Same_Length = Upper.size() == Text.size();
    Mask = Prefix_Mask(Upper.size());
    Prefix = Pack_Prefix(Upper) & Mask;
    Mask8 = ::Mask8(Text.size());
    const auto upper = Pack8(Upper);
    const auto exact = Pack8(Text);
    for (size_t i = 0; i < 2; ++i) {
        Upper8[i] = upper[i] & Mask8[i];
        Exact8[i] = exact[i] & Mask8[i];
    }
}

bool Client_May_Match(const Client_Search_Row& row, const Client_Search_Row_More& more,
                      const Client_Search_Text& search)
{
    // The car-number test comes first because Matches accepts an exact, case-sensitive car number
    // even for an entry with no searched keys: the same length and the first eight units as typed.
    const qsizetype n = search.Text.size();
    if (row.Car_Num_Length == n && (row.Car_Num4 & search.Mask8[0]) == search.Exact8[0] &&
        (n <= 4 || (more.Car_Num4 & search.Mask8[1]) == search.Exact8[1]))
        return true;
    if (!row.Present)
        return false;
    // Slow keys, or a search whose upper case changes length, cannot be judged from packed
    // prefixes, so the entry passes on to Matches.
    if ((row.Present & row.Slow) || !search.Same_Length)
        return true;
    if (!search.Keys_Can_Match)
        return false;
    // Stored lengths stop at 0xFFFF, so a longer search is compared with 0xFFFF instead and a key
    // of 70000 units can still pass.
    const qsizetype least = std::min<qsizetype>(n, 0xFFFF);
    // A present key passes when it is at least as long as the search and its first eight
    // upper-case units equal the search's under the mask, so "go" passes a key "Golf".
    for (int key = 0; key < Client_Searched_Keys; ++key)
        if (((row.Present >> key) & 1) && row.Length[size_t(key)] >= least &&
            (row.Upper4[size_t(key)] & search.Mask8[0]) == search.Upper8[0] &&
            (n <= 4 || (more.Upper4[size_t(key)] & search.Mask8[1]) == search.Upper8[1]))
            return true;
    return false;
}

void Client_Entry::Search_Row(Client_Search_Row& row, Client_Search_Row_More& more) const
{
    // Reset first, so an unreadable entry keeps the default row, with no key present.
    row = Client_Search_Row();
    more = Client_Search_Row_More();
    if (!Readable)
        return;
    const QStringView car_num = Car_Num();
    const auto car = Pack8(car_num);
    row.Car_Num4 = car[0];
    more.Car_Num4 = car[1];
    // Capped at 0xFFFE, one below the default 0xFFFF of an unreadable row.
    row.Car_Num_Length = quint16(std::min<qsizetype>(car_num.size(), 0xFFFE));
    row.Slow = slow_;
    for (int key = 0; key < Client_Searched_Keys; ++key) {
        if (!Has(key))
            continue;
        row.Present |= quint16(1u << key);
        const Span& span = raw_[size_t(key)];
        row.Length[size_t(key)] = quint16(std::min<qint32>(span.Length, 0xFFFF));
        // Only the first eight units of the raw text are packed; the full length goes into Length
        // for the length test.
        QString head = texts_.mid(span.At, std::min<qint32>(span.Length, 8));
        Upper_Each(head);
        const auto packed = Pack8(head);
        row.Upper4[size_t(key)] = packed[0];
        more.Upper4[size_t(key)] = packed[1];
    }
}

QStringView Client_Entry::Car_Num() const
{
    // The cut is at the last dot, so "AB.12.cfg" gives "AB.12"; a name without a dot is kept
    // whole.
    const qsizetype dot = File_Name.lastIndexOf(QLatin1Char('.'));
    return QStringView(File_Name).left(dot < 0 ? File_Name.size() : dot);
}

QStringView Client_Entry::Value_View(int key) const
{
    // The view points into texts_ and is valid only while this entry lives.
    if (!Has(key))
        return {};
    const Span& span = value_[size_t(key)];
    return QStringView(texts_).mid(span.At, span.Length);
}

QString Client_Entry::Value(int key) const { return Value_View(key).toString(); }

std::optional<QString> Client_Entry::Raw(int key) const
{
    if (!Has(key))
        return std::nullopt;
    const Span& span = raw_[size_t(key)];
    return texts_.mid(span.At, span.Length);
}

void Client_Entry::Set_Texts(const std::array<Key_Texts, Client_Key_Count>& texts)
{
    // Everything is cleared first, so the all-absent array the readers pass before reading, or
    // after failing, leaves no key present.
    texts_.clear();
    present_ = 0;
    slow_ = 0;
    raw_ = {};
    value_ = {};
    prefix_ = {};
    qsizetype total = 0;
    // Reserved for the case in which no value shares storage with its raw text.
    for (const Key_Texts& key : texts)
        total += key.Raw ? key.Raw->size() + key.Value.size() : 0;
    texts_.reserve(total);
    for (int k = 0; k < Client_Key_Count; ++k) {
        const std::optional<QString>& raw = texts[size_t(k)].Raw;
        if (!raw)
            continue;
        present_ |= quint16(1u << k);
        raw_[size_t(k)] = {qint32(texts_.size()), qint32(raw->size())};
        texts_ += *raw;
        if (k >= Client_Searched_Keys)
            continue;
        // A key is slow when upper-casing the whole text differs from upper-casing each unit on
        // its own, for example when one letter becomes two.
        const QString upper = raw->toUpper();
        bool slow = upper.size() != raw->size();
        for (qsizetype i = 0; !slow && i < upper.size(); ++i)
            slow = raw->at(i).toUpper() != upper.at(i);
        if (slow)
            slow_ |= quint16(1u << k);
        prefix_[size_t(k)] = Pack_Prefix(upper);
    }
    // This second pass runs after every raw text is stored, so a value that is not the start of
    // its raw text is appended behind them, while a value "Golf" for a raw text "Golf ; old" only
    // points at the raw span with length 4.
    for (int k = 0; k < Client_Key_Count; ++k) {
        if (!Has(k))
            continue;
        const QString& value = texts[size_t(k)].Value;
        const Span& raw = raw_[size_t(k)];
        if (QStringView(texts_).mid(raw.At, raw.Length).startsWith(value)) {
            value_[size_t(k)] = {raw.At, qint32(value.size())};
        } else {
            value_[size_t(k)] = {qint32(texts_.size()), qint32(value.size())};
            texts_ += value;
        }
    }
    // Gives back the reserve left over when values shared storage.
    texts_.squeeze();
}

bool Client_Entry::Key_Begins_With(int key, const Client_Search_Text& search) const
{
    // Called only for keys that Has reports; a search "go" against "Golf" passes on the masked
    // prefix "GO" alone, leaving the loop nothing to check.
    const Span& span = raw_[size_t(key)];
    const qsizetype n = search.Text.size();
    if (((slow_ >> key) & 1) || !search.Same_Length) {
        // Cut first, then upper case, as the file's text would be.
        const QString cut = Client_Trim(Client_Trim(texts_.mid(span.At, span.Length)).left(n));
        return cut.toUpper() == search.Upper;
    }
    // The raw text has no blank at either end: with a search text that has
    // none either, the cut text equals it exactly when the raw text begins
    // with it.
    if (!search.Keys_Can_Match || span.Length < n || (prefix_[size_t(key)] & search.Mask) != search.Prefix)
        return false;
    // The prefix test already covered the first four units, so the loop starts at the fifth;
    // span.Length >= n keeps it inside the raw text.
    const QChar* text = texts_.constData() + span.At;
    const QChar* wanted = search.Upper.constData();
    for (qsizetype i = 4; i < n; ++i)
        if (text[i].toUpper() != wanted[i])
            return false;
    return true;
}

bool Client_Entry::Matches(const Client_Search_Text& search) const
{
    // An empty search matches nothing rather than every entry.
    if (!Readable || search.Text.isEmpty())
        return false;
    for (int key = 0; key < Client_Searched_Keys; ++key)
        if (Has(key) && Key_Begins_With(key, search))
            return true;
    return Car_Num() == search.Text;
}

bool Read_Client_Keys(QIODevice& device, Client_Entry& entry, int charset)
{
    // The entry is emptied and marked unreadable first, so a read error returns false and leaves
    // no texts from an earlier read.
    entry.Readable = false;
    std::array<Client_Entry::Key_Texts, Client_Key_Count> texts;
    entry.Set_Texts(texts);
    int found = 0;
    QByteArray pending;
    char buffer[8192];
    bool at_end = false;
    // Reading stops once all nine keys have been seen, so the rest of a long file is never read.
    while (found < Client_Key_Count && !at_end) {
        const qint64 count = device.read(buffer, sizeof buffer);
        if (count < 0)
            return false;
        // A read of zero bytes marks the end; the last line is then taken even without a line
        // break.
        at_end = count == 0;
        pending.append(buffer, count);
        qsizetype start = 0;
        for (;;) {
            qsizetype end = start;
            // A line ends at either '\r' or '\n'; a "\r\n" pair leaves an empty line between them,
            // which Line_Key rejects.
            while (end < pending.size() && pending.at(end) != '\r' && pending.at(end) != '\n')
                ++end;
            if (end >= pending.size() && !at_end)
                break;   // a line not yet whole
            qsizetype after_key = 0;
            const char* line = pending.constData() + start;
            const int key = Line_Key(line, end - start, after_key);
            // Only the first occurrence of a key counts; later lines with the same key are passed
            // over.
            if (key >= 0 && !texts[size_t(key)].Raw) {
                texts[size_t(key)].Raw = Raw_Rest(line, end - start, after_key, charset);
                // The line is parsed on its own and the first entry's value is taken; when the
                // parser finds none, the key stays present with an empty value.
                Ini_File one;
                one.Parse(QByteArray(line, end - start), charset);
                if (!one.Entries().isEmpty())
                    texts[size_t(key)].Value = one.Entries().first().value;
                if (++found == Client_Key_Count)
                    break;
            }
            if (end >= pending.size())
                break;
            start = end + 1;
        }
        // Whole lines are dropped from pending, and a partial line stays there until the next
        // chunk completes it.
        pending.remove(0, qMin(start, pending.size()));
        if (at_end)
            break;
    }
    // Readable is set only after a complete read, even when none of the keys were found.
    entry.Set_Texts(texts);
    entry.Readable = true;
    return true;
}

bool Read_Client_Keys(const QString& path, Client_Entry& entry, int charset)
{
    QFile file(path);
    // A file that cannot be opened leaves the entry unreadable and empty, as a read error does.
    if (!file.open(QIODevice::ReadOnly)) {
        entry.Readable = false;
        entry.Set_Texts({});
        return false;
    }
    return Read_Client_Keys(file, entry, charset);
}
