// The settings window's design for each program: window size and border,
// fonts, and the place, caption and range of every control. Bandplan and
// Spokeplan share one window class; only this description differs.
#pragma once

#include <cstdint>

#include "launch/program_variant.h"

namespace millplan {

// Left, top, width, height in pixels; a width of 0 sizes the control to its text.
struct ControlPlace {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Range, step and starting position of a spin button.
struct SpinRange {
  int32_t min = 0;
  int32_t max = 0;
  int32_t increment = 1;
  int32_t position = 0;
};

struct FormLayout {
  int32_t client_width = 0;
  int32_t client_height = 0;
  bool sizable = false;            // Bandplan's border can be dragged
  bool centred_on_screen = false;  // Spokeplan opens centred; Bandplan at (0, 0)
  const char* font_family = "";
  int32_t font_points = 0;

  int32_t panel1_height = 0;  // Panel1 spans the window's width at the top
  ControlPlace ll1, ll2, ll6, ll3;
  bool has_label2 = false;  // "64 bit architecture", Bandplan only
  ControlPlace label2;
  ControlPlace paint_box1;

  ControlPlace panel2, label1, dep, d3;
  const char* label1_caption = "";
  SpinRange d3_range;

  const char* flag_name = "";  // object name of the variant check box
  const char* flag_caption = "";
  ControlPlace flag;

  ControlPlace label3, diam_start, d1;
  ControlPlace label4, diam_fin, d2;
  ControlPlace label7, w_cutt, slot;
  SpinRange diameter_range;
  SpinRange kerf_range;
  ControlPlace button1, label6;
};

const FormLayout& LayoutFor(Method method);

// Labels and data-aware texts keep the classic dialog font whatever the window uses.
inline constexpr char kLabelFontFamily[] = "MS Sans Serif";
inline constexpr int32_t kLabelFontPoints = 8;

}  // namespace millplan
