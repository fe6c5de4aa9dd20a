/*
 * Simulates the ECU end of the serial line. Byte_From_Host drops bytes while the device is absent,
 * restarts a frame after a pause, and first offers a frame's opening byte to the boot loader;
 * otherwise Take_Byte assembles a request, Frame_Complete checks its checksum and Handle_Request
 * hands it to the store, engine, injection and RPM models. Every answer goes through
 * Schedule_Answer, which delays it on the clock and keeps its handle in pending_ so Cancel_Pending
 * can drop it. Deliver applies the configured faults before passing the bytes to the output
 * function. The engine is advanced to the clock's time before anything reads or changes it.
 */
#include "sim/Quorel_Sim_Ecu.h"
#include "sim/Quorel_Sim_Idle_Hold.h"

#include "sim/Quorel_Sim_Blocks.h"

#include <algorithm>

using namespace Sim_Blocks;

namespace
{
// Upper bound on the announced long-write length that Request_Length accepts.
constexpr int Max_Frame = 1024;

quint8 At(const QByteArray& bytes, int i) { return quint8(bytes[i]); }
}

// The boot loader's answers also go through Schedule_Answer, so they get the same latency and
// Answer_Every thinning as ECU answers.
Ecu_Simulator::Ecu_Simulator(Quorel_Clock& clock, const Sim_Ecu_Config& config)
    : clock_(clock), config_(config), store_(Sim_Ecu_Store::Factory(config)), engine_(clock.Now_Ms()),
      boot_loader_(clock, [this](const QByteArray& answer) { Schedule_Answer(answer); })
{
}

void Ecu_Simulator::Set_Config(const Sim_Ecu_Config& config)
{
    config_ = config;
    store_.Fit(config_);
}

// Scheduled callbacks capture this, so they must be cancelled before the object goes away.
Ecu_Simulator::~Ecu_Simulator() { Cancel_Pending(); }

void Ecu_Simulator::Set_Drive_Cycle(bool on)
{
    // Steps the engine up to now under the old drive-cycle state, so the change takes effect from
    // this moment.
    engine_.Advance_To(clock_.Now_Ms(), store_);
    idle_hold_.Set_Wanted(on);
    // Cleared here; Live_Data sets it again at the next read if an RPM assistant still holds idle.
    cycle_held_ = false;
    Update_Drive_Cycle();
}

// The drive cycle runs when it was asked for and neither the auto-calibration
// nor an RPM assistant holds the engine at idle.
void Ecu_Simulator::Update_Drive_Cycle()
{
    engine_.Set_Drive_Cycle(idle_hold_.Cycle_Runs() && !cycle_held_);
}

void Ecu_Simulator::Cancel_Pending()
{
    for (auto handle : pending_)
        clock_.Cancel(handle);
    pending_.clear();
}

void Ecu_Simulator::Set_Faults(const Sim_Faults& faults)
{
    const bool was_present = Present();
    // Each counter restarts when its period changes, so the new period counts from its first byte
    // or answer.
    if (faults.Drop_Every != faults_.Drop_Every)
        dropped_counter_ = 0;
    if (faults.Answer_Every != faults_.Answer_Every)
        answerable_count_ = 0;
    // Reseeding makes the corruption sequence repeat for the same seed and rate.
    if (faults.Corrupt_Seed != faults_.Corrupt_Seed || faults.Corrupt_Per_Mille != faults_.Corrupt_Per_Mille)
        corrupt_random_.seed(faults.Corrupt_Seed);
    faults_ = faults;
    if (was_present == Present())
        return;
    // a device that vanishes loses what it was doing
    Reset_Frame();
    Cancel_Pending();
    // Emitted only when presence actually flips, not on every fault change.
    Q_EMIT Presence_Changed(Present());
}

QByteArray Ecu_Simulator::Long_Write_Payload(quint8 command) const
{
    auto it = long_writes_.find(command);
    return it == long_writes_.end() ? QByteArray() : it->second;
}

int Ecu_Simulator::Parameter_Value(quint8 letter) const
{
    auto it = parameters_.find(letter);
    return it == parameters_.end() ? -1 : int(it->second);
}

void Ecu_Simulator::Reset_Frame()
{
    bytes_discarded_ += int(frame_.size());
    frame_.clear();
    frame_length_ = 0;
}

void Ecu_Simulator::Byte_From_Host(quint8 byte)
{
    if (!Present())
        return;
    const qint64 now = clock_.Now_Ms();
    // The gap is measured to the previous byte; on the very first byte the frame is empty, so no
    // reset happens.
    if (!frame_.isEmpty() && now - last_byte_ms_ > Frame_Gap_Ms)
        Reset_Frame();
    const qint64 gap = now - last_byte_ms_;
    last_byte_ms_ = now;
    // The boot loader is asked only between ECU frames; it returns true for all bytes while the
    // ignition is off or its own frame is open, so those bytes never reach Take_Byte.
    if (frame_.isEmpty() && boot_loader_.Take(byte, gap))
        return;
    Take_Byte(byte);
}

int Ecu_Simulator::Request_Length(quint8 command) const
{
    // A long write's length comes from the last 0x23 announce and stays until the next one;
    // outside 3 to Max_Frame the command counts as unknown.
    if (Is_Long_Write(command))
        return announced_length_ >= 3 && announced_length_ <= Max_Frame ? announced_length_ : -1;
    // Fixed five bytes: class, command, two data bytes, checksum.
    if (Is_Read(command) || Is_Parameter_Write(command) || (command >= 0x21 && command <= 0x24))
        return 5;
    return -1;
}

void Ecu_Simulator::Take_Byte(quint8 byte)
{
    if (frame_.isEmpty()) {
        // Bytes outside a frame count as discarded unless they are the class byte.
        if (byte == Class_ECU)
            frame_.append(char(byte));
        else
            ++bytes_discarded_;
        return;
    }
    if (frame_.size() == 1) {
        const int length = Request_Length(byte);
        if (length < 0) {
            // not a command: the class byte was noise; this byte may start a frame
            Reset_Frame();
            // The frame is empty now, so this recursion goes at most one level deep.
            Take_Byte(byte);
            return;
        }
        frame_length_ = length;
    }
    frame_.append(char(byte));
    if (frame_.size() == frame_length_) {
        const QByteArray frame = frame_;
        frame_.clear();
        frame_length_ = 0;
        Frame_Complete(frame);
    }
}

void Ecu_Simulator::Frame_Complete(const QByteArray& frame)
{
    // The last byte must equal the checksum of all the bytes before it.
    if (Checksum(frame.left(frame.size() - 1)) != At(frame, frame.size() - 1)) {
        ++frames_rejected_;
        // Not a frame after all: look for a start among the bytes after its class.
        ++bytes_discarded_;
        // Byte 0 is discarded; the rest are fed again, so a real frame start hidden inside the
        // false one can still be found.
        for (int i = 1; i < frame.size(); ++i)
            Take_Byte(At(frame, i));
        return;
    }
    ++frames_accepted_;
    Handle_Request(frame);
}

void Ecu_Simulator::Handle_Request(const QByteArray& frame)
{
    const quint8 command = At(frame, 1);
    // Big-endian: bytes 0x01 0x2C give 300.
    const auto word = [&frame]() { return quint16(At(frame, 2) << 8 | At(frame, 3)); };
    QByteArray answer;
    if (command == 0x21) {
        answer = Make_Frame(command, QByteArray(1, char(config_.Ident_Data_Length())));
    } else if (Is_Read(command)) {
        answer = Read_Answer(command);
    } else {
        switch (command) {
        case 0x22: {
            // Stored before the engine sees them, so Work_Mode_Bytes shows even a mode the engine
            // ignores.
            work_mode_bytes_ = frame.mid(2, 2);
            engine_.Advance_To(clock_.Now_Ms(), store_);
            engine_.Request_Work_Mode(At(frame, 2), At(frame, 3));
            idle_hold_.Work_Mode_Request(At(frame, 3));
            Update_Drive_Cycle();
            break;
        }
        // For example 0x00 0x40 lets the next long write be a 64-byte frame.
        case 0x23: announced_length_ = word(); break;
        case 0x24:
            error_clear_bits_ = word();
            if (error_clear_bits_ & 0x02)
                config_.Gas_Accident_Count = 0;   // the gas emergency counter
            engine_.Advance_To(clock_.Now_Ms(), store_);
            engine_.Service(error_clear_bits_, store_);
            inject_.Service(error_clear_bits_, clock_.Now_Ms());
            break;
        default:
            if (Is_Long_Write(command)) {
                // With this fault the password is neither stored nor recorded nor answered.
                if (command == 0x38 && faults_.Password_Write_Unanswered)
                    return;
                const QByteArray data = frame.mid(2, frame.size() - 3);
                // Recorded even when the store refuses the data.
                long_writes_[command] = data;
                if (!Store_Long_Write(command, data)) {
                    ++writes_refused_;
                    // A refused write gets no answer at all.
                    return;
                }
                if (command == 0x3B) {
                    inject_.Configuration_Written(clock_.Now_Ms());
                    std::vector<quint8> codes;
                    // The data is read as three-byte entries whose first byte is the code; a
                    // trailing partial entry is skipped, so 7 bytes give codes at offsets 0 and 3.
                    for (int i = 0; i + 2 < data.size(); i += 3)
                        codes.push_back(At(data, i));
                    rpm_signal_.Parameters_Written(codes, clock_.Now_Ms());
                }
            } else if (Is_Parameter_Write(command)) {
                parameters_[command] = word();
                int ignored = 0;
                // Letter and value bytes form one entry of the same shape as a 0x3B list.
                store_.Apply_Parameter_List(config_, frame.mid(1, 3), ignored);
                codes_ignored_ += ignored;
                rpm_signal_.Parameters_Written({command}, clock_.Now_Ms());
            }
            break;
        }
        // Writes, announces and service requests are acknowledged with an empty-payload frame for
        // the same command.
        answer = Make_Frame(command, QByteArray());
    }
    Schedule_Answer(answer);
}

bool Ecu_Simulator::Store_Long_Write(quint8 command, const QByteArray& data)
{
    switch (command) {
    case 0x38: return store_.Apply_Password(data);
    case 0x39: return store_.Apply_Service(data);
    case 0x3A: return store_.Apply_Car_Num(data);
    case 0x3B: return store_.Apply_Parameter_List(config_, data, codes_ignored_);
    case 0x3C: return store_.Apply_Map(data);
    case 0x3D: return store_.Apply_Factors(config_, data);
    default: return false;
    }
}

QByteArray Ecu_Simulator::Read_Answer(quint8 command)
{
    switch (command) {
    // The identification block comes back whole; the other reads wrap their payload with
    // Make_Frame.
    case 0x30: return Identification_Block(config_);
    case 0x31: return Make_Frame(command, Live_Data());
    case 0x32: return Make_Frame(command, store_.Password_Block);
    case 0x33: return Make_Frame(command, store_.Service_Answer());
    case 0x34: return Make_Frame(command, store_.Car_Num);
    case 0x35:
        inject_.Advance_To(clock_.Now_Ms(), store_);
        return Make_Frame(command, store_.Config_Answer(config_));
    case 0x36: return Make_Frame(command, store_.Map);
    case 0x37: return Make_Frame(command, store_.Factor_Answer(config_));
    // Unknown reads get a zero payload three bytes shorter than Answer_Length gives for the
    // command.
    default: return Make_Frame(command, QByteArray(Answer_Length(config_, command) - 3, '\0'));
    }
}

QByteArray Ecu_Simulator::Live_Data()
{
    // Advanced before the hold check, so a change in the drive cycle starts at the current time.
    engine_.Advance_To(clock_.Now_Ms(), store_);
    // A drive cycle pauses at idle while an RPM assistant works.
    const bool hold = rpm_signal_.Holds_Idle(clock_.Now_Ms());
    if (hold != cycle_held_) {
        cycle_held_ = hold;
        Update_Drive_Cycle();
    }
    inject_.Advance_To(clock_.Now_Ms(), store_);
    QByteArray data = engine_.Live_Data(store_, config_.Live_Length);
    rpm_signal_.Apply(data, store_, clock_.Now_Ms());
    // data[2] is the low byte of the status word the engine puts at answer byte 4.
    if (inject_.Saved_Flag(clock_.Now_Ms()) && data.size() > 2)
        data[2] = char(quint8(data[2]) | 0x08);   // status bit 3: data saved
    if (faults_.No_Petrol_Pulses)
        Sim_Clear_Injection_Times(data);
    return data;
}

void Ecu_Simulator::Schedule_Answer(const QByteArray& answer)
{
    // Every answer counts; with Answer_Every 3 only the third, sixth and so on go out.
    ++answerable_count_;
    if (faults_.Answer_Every > 1 && answerable_count_ % faults_.Answer_Every != 0)
        return;
    // The handle is known only after Call_After returns, so it is shared with the callback, which
    // removes it from pending_ before delivering.
    auto handle = std::make_shared<Quorel_Clock::Handle>(0);
    *handle = clock_.Call_After(qMax(0, config_.Latency_Ms), [this, answer, handle]() {
        pending_.erase(std::remove(pending_.begin(), pending_.end(), *handle), pending_.end());
        Deliver(answer);
    });
    pending_.push_back(*handle);
}

void Ecu_Simulator::Deliver(QByteArray answer)
{
    // Presence and silence are checked at delivery time, not when the answer was scheduled.
    if (!Present() || faults_.Silence)
        return;
    if (faults_.Wrong_Echo) {
        // The command byte's bit 0 is flipped and the checksum recomputed, so the answer is well
        // formed but echoes another command.
        answer[1] = char(At(answer, 1) ^ 0x01);
        answer[answer.size() - 1] = char(Checksum(answer.left(answer.size() - 1)));
    }
    if (faults_.Bad_Checksum)
        answer[answer.size() - 1] = char(At(answer, answer.size() - 1) + 1);
    if (faults_.Corrupt_Per_Mille > 0 && !answer.isEmpty()
        && int(std::uniform_int_distribution<int>(0, 999)(corrupt_random_)) < faults_.Corrupt_Per_Mille) {
        // one byte, any of them, off by a value that is never 0: the
        // checksum can't agree any more
        const int at = std::uniform_int_distribution<int>(0, int(answer.size()) - 1)(corrupt_random_);
        const int delta = std::uniform_int_distribution<int>(1, 255)(corrupt_random_);
        // XOR with a delta of 1 to 255 always changes the chosen byte.
        answer[at] = char(At(answer, at) ^ delta);
        ++answers_corrupted_;
    }
    if (faults_.Short_Answer > 0)
        answer.chop(qMin<qsizetype>(faults_.Short_Answer, answer.size()));
    if (faults_.Drop_Every > 0) {
        QByteArray kept;
        for (char c : std::as_const(answer)) {
            // The counter carries over between answers; with Drop_Every 3 every third byte on the
            // line is dropped, whichever answer it belongs to.
            if (++dropped_counter_ >= faults_.Drop_Every)
                dropped_counter_ = 0;
            else
                kept.append(c);
        }
        answer = kept;
    }
    // Counted even when faults have left nothing to send.
    ++answers_sent_;
    if (output_ && !answer.isEmpty())
        output_(answer);
}
