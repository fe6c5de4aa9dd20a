/*
 * Wires the correction grids into the link's sequencer. The decode-correction instruction feeds
 * the received frame to Decode_Factors, and the Correction_Changed condition reports and clears
 * Factors_Changed. The correction block write takes Encode_Factors, and the correction length
 * comes from Factor_Block_Length. Each Identified event sets the geometry from the identification
 * words, which rebuilds all three grids from their default tables.
 */
#include "calibration/Quorel_Factor_Grid_Owners.h"

#include "calibration/Quorel_Factor_Grids.h"
#include "core/Quorel_Owner.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Sequencer_Codes.h"

#include <algorithm>
#include <utility>

void Install_Factor_Grid_Owners(Link_Services& link, Factor_Grids& grids)
{
    Sequencer& sequencer = link.Sequence;
    const Frame_Exchange* frames = &link.Frames;
    Must_Own(sequencer.Commands.Own(Instruction::Decode_Correction,
                                    [&grids, frames]() {
                                        // Held to 0 .. the buffer size, so a bad Rx_Length cannot
                                        // push Decode_Factors past Rx_Frame.
                                        const int length =
                                            std::clamp(frames->Rx_Length, 0, int(frames->Rx_Frame.size()));
                                        grids.Decode_Factors(frames->Rx_Frame.data(), length);
                                    }),
             "instruction 57");
    // Grids the link cannot carry are never written; their changes wait.
    Must_Own(sequencer.Conditions.Own(Condition::Correction_Changed,
                                      [&grids]() {
                                          if (!grids.Usable())
                                              return false;
                                          // Returns the flag and clears it in one step, so each
                                          // true answer consumes the pending change; while
                                          // unusable the flag stays set.
                                          return std::exchange(grids.Factors_Changed, false);
                                      }),
             "condition 205");
    Must_Own(sequencer.Payloads.Own(Written_Block::Correction, [&grids]() { return grids.Encode_Factors(); }),
             "block 0x3D");
    Must_Own(sequencer.Correction_Length.Own([&grids]() { return grids.Factor_Block_Length(); }),
             "correction-factor length");
    // A new geometry rebuilds every cell from the defaults, discarding edits and kept bytes.
    QObject::connect(&link.Events, &Link_Events::Identified, &grids,
                     [&link, &grids]() { grids.Set_Geometry_From_Words(link.Identification.W); });
}
