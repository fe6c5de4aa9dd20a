/*
 * Connects the indicator set to the link's instruction table, the settings writer and the
 * decoder's sample signal, so that restoring, saving and refreshing the windows are driven from
 * outside the set.
 */
#include "monitor/Quorel_Indicator_Owners.h"

#include "core/Quorel_Owner.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Sequencer_Codes.h"
#include "monitor/Quorel_Indicators.h"
#include "monitor/Quorel_Live_Decode.h"
#include "settings/Quorel_Settings.h"

void Install_Indicator_Owners(Link_Services& link, Live_Decoder& decoder, Settings_Class& settings,
                              Indicator_Set& indicators)
{
    Must_Own(link.Sequence.Commands.Own(Instruction::Restore_Indicators,
                                        [&indicators]() { indicators.Restore_Indicators(); }),
             "instruction 196");
    Must_Own(settings.Write_Indicator_Keys.Own([&indicators](Ini_File& ini) { indicators.Save_Indicators(ini); }),
             "indicator keys");
    // A value change only replaces the digits; nothing else runs per sample.
    QObject::connect(&decoder, &Live_Decoder::Live_Sample_Decoded, &indicators, [&indicators]() {
        // With no window open a sample costs only this check, instead of a pass over every slot in
        // Refresh_Indicators.
        if (indicators.Any_Open())
            indicators.Refresh_Indicators();
    });
}
