#pragma once

// Two-state buttons (checkable push buttons, check boxes, radio buttons)
// seen through the accessibility tree: their press and toggle actions do
// what a click does, so an assistive tool that toggles Record or Start
// also starts the recording or the oscilloscope, not only flips the look.
// Installed once per process, before the first window is built.
void Install_Accessible_Buttons();
