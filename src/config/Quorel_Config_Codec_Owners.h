#pragma once

class Config_Events;
class Configuration_Class;
class Link_Services;
class Temperature_Table;

// Hands the configuration to the sequencer: instruction 53 decodes the
// service-time reply, 54 the car number, 56 the configuration block;
// instructions 66 and 91 prepare the value list of the 0x3B write (all
// codes, or one code with its companions), and the 0x39 and 0x3A writes
// take the service time and the car number. What was read is told through
// `events`.
void Install_Codec_Owners(Link_Services& link, Configuration_Class& config, const Temperature_Table& table,
                          Config_Events& events);
