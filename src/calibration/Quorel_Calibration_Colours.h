#pragma once

#include <QColor>

// The calibration graph's colours: the tab draws with them and the report
// prints the map with them.
namespace Calibration_Colours {

inline const QColor Face{0xC0, 0xDC, 0xC0};
inline const QColor Yellow{0xFF, 0xFF, 0x00};    // petrol axis and values
inline const QColor Mint{0x69, 0xFC, 0xBD};      // factor axis and values
inline const QColor Magenta{0xFF, 0x00, 0xFF};   // the map's line
inline const QColor Point_Yellow{0xF8, 0xDF, 0x03};

}   // namespace Calibration_Colours
