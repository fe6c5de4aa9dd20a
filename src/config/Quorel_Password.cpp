/*
 * Encodes and decodes the 64-byte password block that the ECU keeps, builds and measures the owner
 * text, lays it out for display, and keeps remembered passwords in a key-value file. The block
 * holds up to 8 password bytes padded with 0xFF, followed by a 10-character date and the owner
 * parts. Those parts are told apart by runs of "/", a scheme shared by Compose_Owner_Text,
 * Owner_Free and the decoder. Remembered_Passwords loads its file afresh through Ini_File on each
 * call and rewrites it whole through Save_Private_File.
 */
#include "config/Quorel_Password.h"

#include "config/Quorel_Config_Codec.h"
#include "settings/Quorel_Ini.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace {

// 0xFF marks unused bytes in the block. They are dropped wherever they stand, and the remaining
// bytes are read one byte per character as Latin-1.
QString Without_FF(const QByteArray& bytes)
{
    QByteArray kept;
    for (char c : bytes)
        if (quint8(c) != 0xFF)
            kept.append(c);
    return QString::fromLatin1(kept);
}

// Unlike QString::trimmed, this cuts every code point up to 0x20, control characters included,
// from both ends.
QString Trim_Blanks(const QString& text)
{
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

} // namespace

QString Password_Date_Text(const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

Password_Block_Content Decode_Password_Block(const QByteArray& data)
{
    Password_Block_Content content;
    content.Password = Without_FF(data.left(Password_Max_Length));
    // Without a password the owner part is not read, so Date, Name, Phone, Comment and Owner_Text
    // all stay empty.
    if (content.Password.isEmpty())
        return content;
    const QString rest = Without_FF(data.mid(Password_Max_Length, Password_Block_Size - Password_Max_Length));
    content.Owner_Text = rest;
    content.Date = rest.left(Password_Date_Length);
    const QString owner = rest.mid(Password_Date_Length);
    // A run of slashes numbers the part that follows. After the date, "/N//P///C" gives name "N",
    // phone "P" and comment "C".
    qsizetype i = 0;
    while (i < owner.size()) {
        int part = 0;
        while (i < owner.size() && owner.at(i) == QLatin1Char('/')) {
            ++part;
            ++i;
        }
        const qsizetype end = owner.indexOf(QLatin1Char('/'), i);
        const QString text = owner.mid(i, end < 0 ? -1 : end - i);
        i = end < 0 ? owner.size() : end;
        // Each part-3 run appends one entry to Comment, while a repeated name or phone replaces
        // the earlier value.
        switch (part) {
        case 1: content.Name = text; break;
        case 2: content.Phone = text; break;
        case 3: {
            QString line = text;
            line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            content.Comment.append(line);
            break;
        }
        default: break;   // text before the first "/" or of an unknown part
        }
    }
    return content;
}

// The password is cut to 8 characters and padded with 0xFF to exactly 8 bytes, so the owner text
// always starts at byte 9. For example, "abc" takes 3 bytes plus 5 fill bytes. A 46-byte owner
// text then brings the block to 54 bytes, and 10 more fill bytes follow.
QByteArray Password_Block_Payload(const QString& password, const QString& owner_text)
{
    QByteArray block = password.left(Password_Max_Length).toLatin1();
    block.append(QByteArray(Password_Max_Length - block.size(), char(0xFF)));
    block.append(owner_text.toLatin1());
    block = block.left(Password_Block_Size);
    block.append(QByteArray(Password_Block_Size - block.size(), char(0xFF)));
    return block;
}

// CR is removed before LF becomes CR LF, so an existing CR LF does not turn into CR CR LF.
QString Comment_On_Wire(const QString& comment)
{
    QString text = Trim_Blanks(comment);
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// The separator lengths here (1, 2 and 3) are the same ones Owner_Free subtracts, and the length
// of each slash run tells the decoder which part follows.
QString Compose_Owner_Text(const QString& date, const QString& name, const QString& phone, const QString& comment)
{
    QString text = date;
    if (!name.isEmpty())
        text += QLatin1Char('/') + name;
    if (!phone.isEmpty())
        text += QStringLiteral("//") + phone;
    const QString wire = Comment_On_Wire(comment);
    if (!wire.isEmpty())
        text += QStringLiteral("///") + wire;
    return text;
}

// Each present part costs its length plus its separator. Name "Name" leaves 46 - 5 = 41, and
// adding phone "123" leaves 41 - 5 = 36. The comment counts in its wire form, where each line
// break takes two characters.
int Owner_Free(const QString& name, const QString& phone, const QString& comment)
{
    int free = Owner_Text_Max;
    if (!name.isEmpty())
        free -= int(name.size()) + 1;
    if (!phone.isEmpty())
        free -= int(phone.size()) + 2;
    const QString wire = Comment_On_Wire(comment);
    if (!wire.isEmpty())
        free -= int(wire.size()) + 3;
    return std::max(0, free);
}

// A box with text may grow by the free count. An empty box must also leave room for the separator
// that its first character adds. With free = 3, an empty comment box gets 3 - 3 = 0, and a name
// box holding 4 characters gets 7.
int Owner_Box_Limit(int text_length, int free, int separator_length)
{
    const int limit = text_length > 0 ? text_length + free : free - separator_length;
    return std::max(0, limit);
}

bool Password_Char_Acceptable(QChar c) { return ECU_Text_Char_Acceptable(c); }

// Line feeds are kept besides the acceptable characters, so a pasted multi-line comment keeps its
// breaks.
QString Password_Acceptable_Part(const QString& text)
{
    QString kept;
    for (QChar c : text)
        if (Password_Char_Acceptable(c) || c == QLatin1Char('\n'))
            kept.append(c);
    return kept;
}

QStringList Owner_Display_Lines(const Owner_Captions& captions, const QString& name, const QString& phone,
                                const QString& date, const QString& comment)
{
    // l is the widest caption and v the widest of name, phone and date; the comment's length is
    // not part of v.
    const int l = int(std::max({captions.Name.size(), captions.Phone.size(), captions.Date.size(),
                                captions.Comment.size()}));
    const int v = int(std::max({name.size(), phone.size(), date.size()}));
    QStringList lines;
    if (l == 0)
        return lines;
    // When caption and value cannot share 45 characters, each line is a plain "caption : value".
    // Otherwise the captions are right-aligned to a column. With l = 7 and v = 10, column = 7 + 3
    // + (42 - 17) / 2 = 22.
    const bool simple = l + v + 3 > Owner_Display_Width;
    const int column = simple ? 0 : l + 3 + (42 - l - v) / 2;
    auto line = [&](const QString& caption, const QString& value) {
        if (simple)
            return caption + QStringLiteral(" : ") + value;
        return ((caption + QStringLiteral(" : ")).rightJustified(column, QLatin1Char(' ')) + Trim_Blanks(value))
            .leftJustified(Owner_Display_Width, QLatin1Char(' '));
    };
    if (!name.isEmpty())
        lines << line(captions.Name, name);
    if (!phone.isEmpty())
        lines << line(captions.Phone, phone);
    if (!date.isEmpty())
        lines << line(captions.Date, date);
    QString text = comment;
    text.remove(QLatin1Char('\r'));
    if (text.isEmpty())
        return lines;
    // A one-line comment shorter than 46 - column (24 when column is 22) shares the caption line.
    // Otherwise its first line goes beside the caption or, when that line is too long, under an
    // empty caption line.
    if (!simple && !text.contains(QLatin1Char('\n')) && text.size() < 46 - column) {
        lines << line(captions.Comment, text);
        return lines;
    }
    const QStringList parts = text.split(QLatin1Char('\n'));
    const QString& first = parts.first();
    if (!simple && first.size() < 46 - column) {
        lines << line(captions.Comment, first);
    } else if (simple) {
        lines << captions.Comment + QStringLiteral(" : ") + first;
    } else {
        lines << line(captions.Comment, QString()) << first;
    }
    // Each further comment line gets a blank on both sides until it is at least 45 characters
    // long, which centres it.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QString centred = parts.at(i);
        while (centred.size() < Owner_Display_Width)
            centred = QLatin1Char(' ') + centred + QLatin1Char(' ');
        lines << centred;
    }
    return lines;
}

// ---------------------------------------------------------------- remembered passwords

bool Remembered_Passwords::Key_Storable(const QString& password)
{
    if (password.isEmpty() || password.startsWith(QLatin1Char('{')) || password.startsWith(QLatin1Char('[')))
        return false;
    // A blank (a byte-order mark reads as one), a control character or "="
    // would end the key early. The file is UTF-8 and keys are found
    // whatever their letter case, so every other letter is kept.
    return std::none_of(password.begin(), password.end(), [](QChar c) {
        return c.unicode() <= 0x20 || c.unicode() == 0x7F || c.unicode() == 0xFEFF || c == QLatin1Char('=');
    });
}

bool Remembered_Passwords::Holds(const QString& password) const
{
    // A password that cannot be a key is never found, and the file is not even read for it.
    if (!Key_Storable(password))
        return false;
    Ini_File ini;
    if (!ini.Ini_Load(path_, charset_))
        return false;
    return ini.Ini_Find(password) != nullptr;
}

bool Remembered_Passwords::Store(const QString& password, const QString& remark, const QDateTime& at,
                                 QString* error) const
{
    if (!Key_Storable(password)) {
        if (error)
            *error = QStringLiteral("The password cannot be kept in %1").arg(QLatin1String(File_Name));
        return false;
    }
    Ini_File ini;
    // When the file cannot be opened for writing, the reason comes from QFile's error string for
    // the path, and nothing is saved.
    if (!ini.Ini_Open_For_Write(path_, charset_)) {
        if (error)
            *error = QFile(path_).errorString();
        return false;
    }
    QString note = remark;
    note.remove(QLatin1Char('\r'));
    note.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The password is the key, and the entry holds the time stamp and the remark, which is now a
    // single line.
    ini.Ini_Set(password, at.toString(QStringLiteral("yyyy.MM.dd hh:mm:ss")), note);
    return Save_Private_File(path_, ini.Serialise(), error);
}

bool Save_Private_File(const QString& path, const QByteArray& bytes, QString* error)
{
    // QSaveFile writes to a temporary file and renames it over path on commit. cancelWriting in
    // fail drops the temporary file, so the old file stays as it was.
    QSaveFile file(path);
    auto fail = [&]() {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail();
    // The temporary file gets the mode before any byte is in it; the
    // rename keeps it.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail();
    qint64 written = 0;
    // write may take fewer bytes than asked, so the loop resumes from where it stopped. A return
    // of 0 or -1 ends the loop as a failure.
    while (written < bytes.size()) {
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0)
            return fail();
        written += count;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
