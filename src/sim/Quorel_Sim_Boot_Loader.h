#pragma once

#include "core/Quorel_Clock.h"

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <vector>

// The ECU's boot loader: answers the query, the record announce and the
// record data of class 0xFD, checks every record, and puts the image back
// together (identifier byte, then every record with its header and
// checksum as a file holds it). A power cycle (the ignition off and on
// again) starts a fresh image.
class Sim_Boot_Loader
{
public:
    struct Settings
    {
        quint8 Version = 5;      // below 5 the ignition must go off and on before records are taken
        quint8 Chip_Id = 0x56;
        // The ignition goes off when this record's data arrives (1 = the
        // first record; 0 never), for this long, once.
        int Lose_Ignition_At = 0;
        int Ignition_Off_Ms = 3000;
    };
    struct Counts
    {
        int Records = 0;     // taken into the image, this power cycle
        int Bad = 0;         // frames or records that failed their check
        int Repeated = 0;    // the same record again right after itself
        int Missing = 0;     // records of the expected image not taken
        int Queries = 0;
        int Power_Cycles = 0;
    };

    using Answer = std::function<void(const QByteArray&)>;
    Sim_Boot_Loader(Quorel_Clock& clock, Answer answer) : clock_(clock), answer_(std::move(answer)) {}

    Settings Config;
    // The image a transfer should deliver; with it Missing is counted.
    QByteArray Expected_Image;

    // Takes a byte when it belongs to a boot-loader frame (a frame begun by
    // 0xFD); false leaves it to the ECU.
    bool Take(quint8 byte, qint64 gap_ms);
    // The ignition: off, nothing is heard or answered; on, a fresh start.
    void Set_Ignition(bool on);
    bool Ignition() const { return ignition_; }
    // The image as far as it came, and whether it equals the expected one.
    QByteArray Image() const;
    Counts Tally() const;
    bool Active() const { return active_; }

private:
    void Frame_Complete(const QByteArray& frame);

    Quorel_Clock& clock_;
    Answer answer_;
    QByteArray frame_;
    int frame_length_ = 0;
    int announced_length_ = 0;
    quint8 announced_type_ = 0;
    bool ignition_ = true;
    bool active_ = false;          // running the boot loader rather than the ECU program
    bool ignition_lost_ = false;   // the one loss of Lose_Ignition_At happened
    int previous_length_ = 0;
    std::vector<QByteArray> records_;   // header, data, checksum or key: as in the file
    QByteArray last_payload_;
    Counts counts_;
};
