#pragma once

#include <QObject>
#include <QString>

// What happens to Config_Data as a whole, for any number of subscribers.
class Config_Events : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // Read from the ECU, loaded, saved (the date of saving), set to the
    // defaults: whoever shows it refreshes.
    void Config_Changed();
    // The ECU's configuration block was decoded (after Config_Changed).
    void Configuration_Read();
    // The ECU's car number was read; empty when it holds none. The current
    // file follows it before Config_Changed.
    void Car_Number_Read(const QString& car_num);
    // A configuration file was loaded: its map and grids are a new baseline.
    void File_Loaded();
};
