#pragma once

#include <QByteArray>
#include <QString>

// The simulated ECU's password: what its block holds, and what it can be
// given at start.

struct Sim_Password
{
    QString Password;   // empty: none
    QString Owner;      // date of setting and owner parts
};

// The 64-byte block as the ECU keeps it: 0xFF bytes carry nothing.
Sim_Password Sim_Read_Password(const QByteArray& block);

// Why a password or owner text cannot be held by the ECU (more than 8 or
// 56 characters, or a character its code page lacks or that would be a
// 0x00 or 0xFF byte); empty when both can.
QString Sim_Password_Problem(const QString& password, const QString& owner);
