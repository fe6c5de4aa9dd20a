#pragma once

class QScreen;

// Whether an OpenGL context can be made and made current on the screen:
// tried three times in a row, the last try counts. Never fails harder than
// returning false (no display driver, no GPU, a platform without OpenGL).
bool OpenGL_Available(QScreen* screen);
