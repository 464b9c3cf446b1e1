// Design units: painters write lengths in pixels at 96 dpi and scale them with px.
#pragma once

// dpi / 96 of the main window; 1 until the window exists.
extern float uiScale;

// v design units in pixels: v x uiScale rounded to the nearest integer, halves away from zero.
int px(float v);
