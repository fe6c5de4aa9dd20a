/*
 * Registers the calibration map with the link's sequencer: a handler for the decode-map
 * instruction that gives the received frame to the map, and a payload source for the map block
 * write. It also copies the map's last index into the sequencer.
 */
#include "calibration/Quorel_Calibration_Owners.h"

#include "calibration/Quorel_Calibration_Map.h"
#include "core/Quorel_Owner.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Sequencer_Codes.h"

#include <algorithm>

void Install_Calibration_Owners(Link_Services& link, Calibration_Map& map)
{
    Sequencer& sequencer = link.Sequence;
    const Frame_Exchange* frames = &link.Frames;
    sequencer.Map_Last_Point = map.Last_Index;
    Must_Own(sequencer.Commands.Own(Instruction::Decode_Map,
                                    [&map, frames]() {
                                        // Rx_Length is held to 0 .. the buffer size, so a negative
                                        // or oversized reported length cannot make Decode_Map read
                                        // outside Rx_Frame.
                                        const int length = std::clamp(frames->Rx_Length, 0, int(frames->Rx_Frame.size()));
                                        map.Decode_Map(frames->Rx_Frame.data(), length);
                                    }),
             "instruction 55");
    Must_Own(sequencer.Payloads.Own(Written_Block::Map, [&map]() { return map.Map_Payload(); }), "block 0x3C");
}
