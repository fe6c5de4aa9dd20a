#pragma once

#include "files/Quorel_CFG_Diff.h"
#include "files/Quorel_CFG_Save.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class Calibration_Map;
class Configuration_Class;

// The ECU's configuration, map and grids against the car's file: the keys
// the file holds whose value differs from what the ECU holds, First the
// ECU's value and Second the file's. A file that cannot be read gives
// nothing. charset: the code page of a file that is not UTF-8 (Ini_File).
std::vector<CFG_Difference> ECU_File_Differences(const QString& file_path, const Configuration_Class& ecu,
                                                 const Calibration_Map& map, const std::vector<CFG_Grid_Cell>& grids,
                                                 int charset = Ini_File::Western_Charset);

// When the report is due: once per connection, after the connection's reads
// (configuration, map, grids) are done, which the first live sample after
// the configuration was read marks.
class CFG_Diff_Trigger : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void Connected() { state_ = State::Waiting_Configuration; }
    void Disconnected() { state_ = State::Idle; }
    void Configuration_Read()
    {
        if (state_ == State::Waiting_Configuration)
            state_ = State::Waiting_Sample;
    }
    void Live_Sample()
    {
        if (state_ != State::Waiting_Sample)
            return;
        state_ = State::Idle;
        Q_EMIT Due();
    }

Q_SIGNALS:
    void Due();

private:
    enum class State
    {
        Idle,
        Waiting_Configuration,
        Waiting_Sample,
    };
    State state_ = State::Idle;
};
