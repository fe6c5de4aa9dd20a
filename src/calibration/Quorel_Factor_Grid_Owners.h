#pragma once

class Factor_Grids;
class Link_Services;

// Hands the correction grids to the link: instruction 57 decodes the 0x37
// answer, condition 205 tests and clears Factors_Changed, the 0x3D write
// takes its payload from the grids, and the grids size both (instructions
// 37 and 67). An identified ECU gives the grids its geometry.
void Install_Factor_Grid_Owners(Link_Services& link, Factor_Grids& grids);
