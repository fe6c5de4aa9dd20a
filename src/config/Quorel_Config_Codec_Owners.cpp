/*
 * Registers the configuration codec with the sequencer. Two preparers encode value lists into a
 * shared buffer; three payload providers supply the 0x3B, 0x39 and 0x3A write blocks; three
 * commands decode the last received frame into the record and raise events. A preparation must
 * come before the 0x3B write, because that payload only returns the buffer the last preparation
 * filled. Encoding problems are posted as red status messages. The lambdas capture link, config,
 * table and events by reference or address, so these must outlive the sequencer's use of them.
 */
#include "config/Quorel_Config_Codec_Owners.h"

#include "config/Quorel_Config_Codec.h"
#include "config/Quorel_Config_Events.h"
#include "config/Quorel_Configuration.h"
#include "core/Quorel_Owner.h"
#include "language/Quorel_Text.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Sequencer_Codes.h"

#include <algorithm>
#include <memory>

namespace {

constexpr quint32 Magenta = 0xFF00FF;
constexpr quint32 Warning_Red = 0xFF0000;

QString Problem_Text(const Encode_Problem& problem)
{
    const QString code = QString(QChar(problem.Code));
    if (problem.Status == Encode_Status::Refused)
        return QStringLiteral("Parameter %1 not sent: the pressure sensor slope C1 must be above 0").arg(code);
    return QStringLiteral("Parameter %1 is beyond the sensor's range: its largest value was sent").arg(code);
}

// Rx_Length is clamped between 0 and the frame buffer's size before any decoder sees it.
int Reply_Length(const Frame_Exchange& frames) { return std::clamp(frames.Rx_Length, 0, int(frames.Rx_Frame.size())); }

}   // namespace

void Install_Codec_Owners(Link_Services& link, Configuration_Class& config, const Temperature_Table& table,
                          Config_Events& events)
{
    // The value list prepared last, sent by the next 0x3B write.
    auto prepared = std::make_shared<QByteArray>();
    Sequencer& sequencer = link.Sequence;
    Link_Events* link_events = &link.Events;
    const Frame_Exchange* frames = &link.Frames;
    const Temperature_Table* temperatures = &table;
    Config_Events* config_events = &events;

    // Encodes with the current measuring flag and the table, then stores the payload for the next
    // 0x3B write and posts each problem. It returns the number of codes the payload holds, at
    // three bytes each: five codes with one refused leave 12 bytes and return 4.
    auto prepare = [&sequencer, link_events, prepared, &config, temperatures](const QVector<quint8>& codes) {
        Encode_Inputs inputs;
        inputs.Table = temperatures;
        inputs.RPM_Measuring = sequencer.RPM_Measuring;
        QVector<Encode_Problem> problems;
        *prepared = Write_Parameters_Payload(codes, config, inputs, &problems);
        for (const Encode_Problem& problem : problems)
            Q_EMIT link_events->Post_Status(Problem_Text(problem), Warning_Red);
        return int(prepared->size() / 3);
    };
    Must_Own(sequencer.Prepare_All_Values.Own([prepare, &config]() { return prepare(Parameter_List(config.Version_Number)); }),
             "all configuration values");
    Must_Own(sequencer.Prepare_Parameter_Values.Own([prepare, &config](int code) {
        // A code outside the parameter range prepares an empty list, so the next write carries no
        // values.
        if (code < Request::First_Parameter || code > Request::Last_Parameter)
            return prepare({});
        return prepare(Companion_List(quint8(code), config));
    }),
             "one configuration value");
    // Returns a copy of the buffer as last prepared; without a new preparation it repeats the
    // previous list, or an empty one.
    Must_Own(sequencer.Payloads.Own(Written_Block::Configuration_Values, [prepared]() { return *prepared; }),
             "block 0x3B");
    Must_Own(sequencer.Payloads.Own(Written_Block::Service_Time, [&config]() { return Service_Time_Payload(config); }),
             "block 0x39");
    Must_Own(sequencer.Payloads.Own(Written_Block::Car_Number, [&config]() { return Car_Number_Payload(config.Car_Num); }),
             "block 0x3A");

    Must_Own(sequencer.Commands.Own(Instruction::Decode_Service_Time,
                                    [link_events, config_events, &config, frames]() {
                                        if (!Decode_Service_Time(frames->Rx_Frame.data(), Reply_Length(*frames), config))
                                            return;
                                        // A set service interval with nothing remaining posts the
                                        // magenta message, and Config_Changed still follows.
                                        if (config.ST_Set > 0 && config.ST_Remains == 0)
                                            Q_EMIT link_events->Post_Status(Text("ST_Message_Din_Indic"), Magenta);
                                        Q_EMIT config_events->Config_Changed();
                                    }),
             "instruction 53");
    Must_Own(sequencer.Commands.Own(Instruction::Decode_Car_Number,
                                    [config_events, &config, frames]() {
                                        // Shorter replies leave the car number as it was and emit
                                        // nothing; Car_Number_Read is emitted before
                                        // Config_Changed.
                                        if (Reply_Length(*frames) < 11)
                                            return;
                                        config.Car_Num = Decode_Car_Number(frames->Rx_Frame.data(), Reply_Length(*frames));
                                        Q_EMIT config_events->Car_Number_Read(config.Car_Num);
                                        Q_EMIT config_events->Config_Changed();
                                    }),
             "instruction 54");
    Must_Own(sequencer.Commands.Own(Instruction::Decode_Configuration,
                                    [config_events, &config, frames, temperatures]() {
                                        // The decoded count is not used; Configuration_Read is
                                        // emitted after Config_Changed.
                                        Decode_Configuration_Block(frames->Rx_Frame.data(), Reply_Length(*frames),
                                                                   config, temperatures);
                                        Q_EMIT config_events->Config_Changed();
                                        Q_EMIT config_events->Configuration_Read();
                                    }),
             "instruction 56");
}
