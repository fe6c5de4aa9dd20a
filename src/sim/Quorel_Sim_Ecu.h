#pragma once

#include "core/Quorel_Clock.h"
#include "link/Quorel_Serial_Virtual.h"
#include "sim/Quorel_Sim_Boot_Loader.h"
#include "sim/Quorel_Sim_Config.h"
#include "sim/Quorel_Sim_Engine.h"
#include "sim/Quorel_Sim_Faults.h"
#include "sim/Quorel_Sim_Inject.h"
#include "sim/Quorel_Sim_Idle_Hold.h"
#include "sim/Quorel_Sim_RPM.h"
#include "sim/Quorel_Sim_Store.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

// The ECU's side of the wire. Bytes from the program come in one at a time;
// complete requests of class 0x1D are answered through the output function
// after the configured latency, scheduled on the clock. The object owns no
// port: the virtual line or a pseudo-terminal server carries its bytes.
class Ecu_Simulator : public QObject, public Serial_Peer
{
    Q_OBJECT
public:
    using Output = std::function<void(const QByteArray&)>;
    // A pause longer than this between two bytes starts a new frame.
    static constexpr int Frame_Gap_Ms = 50;

    explicit Ecu_Simulator(Quorel_Clock& clock, const Sim_Ecu_Config& config = {});
    ~Ecu_Simulator() override;
    Ecu_Simulator(const Ecu_Simulator&) = delete;
    Ecu_Simulator& operator=(const Ecu_Simulator&) = delete;

    void Set_Output(Output output) { output_ = std::move(output); }

    void Byte_From_Host(quint8 byte) override;
    void Host_Opened() override { Reset_Frame(); }
    void Host_Closed() override { Reset_Frame(); }

    const Sim_Ecu_Config& Config() const { return config_; }
    // Another identity or geometry; the memory is kept and fitted to it.
    void Set_Config(const Sim_Ecu_Config& config);
    // The ECU's memory: what reads return and writes change.
    const Sim_Ecu_Store& Store() const { return store_; }
    void Set_Store(const Sim_Ecu_Store& store) { store_ = store; }
    const Sim_Faults& Faults() const { return faults_; }
    void Set_Faults(const Sim_Faults& faults);
    bool Present() const { return !faults_.Port_Vanished; }

    // What the ECU was told.
    // Bytes 2 ... n-2 of the last long write with this command; empty if none.
    QByteArray Long_Write_Payload(quint8 command) const;
    // Bytes 2 and 3 of the last work-mode request (injector mask, mode).
    QByteArray Work_Mode_Bytes() const { return work_mode_bytes_; }
    // Work mode selected by the last request: 1 petrol, 2 automat, 4 gas.
    // In automat the live data report gas once the engine has switched over.
    quint8 Work_Mode() const { return engine_.Selected_Mode(); }
    // The engine behind the live data.
    Sim_Engine& Engine() { return engine_; }
    // Starts the engine's drive cycle at idle now, or lets it idle again.
    void Set_Drive_Cycle(bool on);
    // The engine held at idle for an auto-calibration (the drive cycle waits).
    bool Idle_Held() const { return idle_hold_.Holding(); }
    const Sim_Engine& Engine() const { return engine_; }
    // The petrol injection type the ECU finds when asked.
    Sim_Inject& Inject() { return inject_; }
    const Sim_Inject& Inject() const { return inject_; }
    // The RPM input's signal: prescaler, threshold and their confirmations.
    Sim_RPM_Signal& RPM_Signal() { return rpm_signal_; }
    int Announced_Length() const { return announced_length_; }
    quint16 Error_Clear_Bits() const { return error_clear_bits_; }
    // Last value written to a parameter letter, -1 if never written.
    int Parameter_Value(quint8 letter) const;

    // The boot loader that answers requests of class 0xFD.
    Sim_Boot_Loader& Boot_Loader() { return boot_loader_; }
    const Sim_Boot_Loader& Boot_Loader() const { return boot_loader_; }

    int Frames_Accepted() const { return frames_accepted_; }
    int Frames_Rejected() const { return frames_rejected_; }
    int Bytes_Discarded() const { return bytes_discarded_; }
    int Answers_Sent() const { return answers_sent_; }
    // Answers sent with a byte changed (Corrupt_Per_Mille).
    int Answers_Corrupted() const { return answers_corrupted_; }
    // Long writes whose data did not fit their block; they got no answer.
    int Writes_Refused() const { return writes_refused_; }
    // Parameter codes in value lists that the firmware does not know.
    int Codes_Ignored() const { return codes_ignored_; }

Q_SIGNALS:
    // The device vanished (false) or came back (true).
    void Presence_Changed(bool present);

private:
    void Reset_Frame();
    void Take_Byte(quint8 byte);
    int Request_Length(quint8 command) const;
    void Frame_Complete(const QByteArray& frame);
    void Handle_Request(const QByteArray& frame);
    QByteArray Read_Answer(quint8 command);
    QByteArray Live_Data();
    bool Store_Long_Write(quint8 command, const QByteArray& data);
    void Schedule_Answer(const QByteArray& answer);
    void Deliver(QByteArray answer);
    void Cancel_Pending();

    Quorel_Clock& clock_;
    Sim_Ecu_Config config_;
    Sim_Faults faults_;
    Sim_Ecu_Store store_;
    Output output_;

    QByteArray frame_;
    int frame_length_ = 0;
    qint64 last_byte_ms_ = 0;

    int announced_length_ = 0;
    QByteArray work_mode_bytes_;
    Sim_Engine engine_;
    Sim_Inject inject_;
    Sim_Idle_Hold idle_hold_;
    Sim_RPM_Signal rpm_signal_;
    bool cycle_held_ = false;   // the drive cycle waits at idle for the RPM assistant
    void Update_Drive_Cycle();
    quint16 error_clear_bits_ = 0;
    std::map<quint8, QByteArray> long_writes_;
    std::map<quint8, quint16> parameters_;

    int frames_accepted_ = 0;
    int frames_rejected_ = 0;
    int bytes_discarded_ = 0;
    int answers_sent_ = 0;
    int answers_corrupted_ = 0;
    std::mt19937 corrupt_random_;
    int writes_refused_ = 0;
    int codes_ignored_ = 0;
    int answerable_count_ = 0;
    int dropped_counter_ = 0;
    std::vector<Quorel_Clock::Handle> pending_;
    Sim_Boot_Loader boot_loader_;
};
