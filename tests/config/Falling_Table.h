/*
 * Builds a Temperature_Table for tests from generated entries instead of a real file. Each entry
 * is packed as a 16-bit little-endian value, low byte first, and the bytes are fed through the
 * table's own Load. With the default entry, code 10 gives 1500 - 30 = 1470.
 */
#pragma once

#include "core/Quorel_Temperature_Table.h"

#include <QBuffer>

#include <functional>

// A falling NTC-like table: 150.0 °C at code 0, 0.3 °C less per code.
inline Temperature_Table Falling_Table(int records = Temperature_Table::Record_Count,
                                       std::function<int(int)> entry = [](int i) { return 1500 - 3 * i; })
{
    QByteArray bytes;
    for (int i = 0; i < records; ++i) {
        const qint16 value = qint16(entry(i));
        bytes.append(char(value & 0xFF));
        bytes.append(char((value >> 8) & 0xFF));
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Temperature_Table table;
    table.Load(buffer);
    return table;
}
