/*
 * Reads the ECU's 64-byte password block and checks whether a password and owner text fit it, as 8
 * password bytes followed by 56 owner bytes.
 */
#include "sim/Quorel_Sim_Password.h"

#include <algorithm>

namespace {

constexpr int Password_Bytes = 8;
constexpr int Owner_Bytes = 56;

QString Without_FF(const QByteArray& bytes)
{
    QByteArray kept = bytes;
    // 0xFF bytes are padding; each is dropped wherever it sits, not only at the end.
    kept.removeIf([](char c) { return quint8(c) == 0xFF; });
    return QString::fromLatin1(kept);
}

bool Carried(const QString& text)
{
    // An empty text passes; each character must map to one Latin-1 byte other than 0x00 and 0xFF.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0 && c.unicode() < 0xFF; });
}

} // namespace

Sim_Password Sim_Read_Password(const QByteArray& block)
{
    Sim_Password read;
    read.Password = Without_FF(block.left(Password_Bytes));
    // With no password the owner part is left empty.
    if (!read.Password.isEmpty())
        read.Owner = Without_FF(block.mid(Password_Bytes));
    return read;
}

QString Sim_Password_Problem(const QString& password, const QString& owner)
{
    if (password.size() > Password_Bytes)
        return QStringLiteral("the password takes at most %1 characters").arg(Password_Bytes);
    if (owner.size() > Owner_Bytes)
        return QStringLiteral("the owner text takes at most %1 characters").arg(Owner_Bytes);
    if (!Carried(password) || !Carried(owner))
        return QStringLiteral("the ECU's code page (ISO 8859-1, without the bytes 00 and FF) cannot carry every "
                              "character");
    if (password.isEmpty() && !owner.isEmpty())
        return QStringLiteral("an owner text needs a password");
    return QString();
}
