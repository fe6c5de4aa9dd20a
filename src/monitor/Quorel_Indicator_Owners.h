#pragma once

class Indicator_Set;
class Link_Services;
class Live_Decoder;
class Settings_Class;

// Hands the indicator windows to the link, the live data and the settings
// file: instruction 196 restores them on every connection, each decoded
// sample refreshes the open ones (after the grids' live cells have moved),
// and the settings write sets their keys.
void Install_Indicator_Owners(Link_Services& link, Live_Decoder& decoder, Settings_Class& settings,
                              Indicator_Set& indicators);
