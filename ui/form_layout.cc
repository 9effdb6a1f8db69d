#include "ui/form_layout.h"

namespace millplan {
namespace {

FormLayout BandLayout() {
  FormLayout f;
  f.client_width = 406;
  f.client_height = 301;
  f.sizable = true;
  f.centred_on_screen = false;
  f.font_family = "Segoe UI";
  f.font_points = 9;

  f.panel1_height = 129;
  f.ll1 = {25, 12};
  f.has_label2 = true;
  f.label2 = {24, 31};
  f.ll2 = {25, 49};
  f.ll6 = {25, 68};
  f.ll3 = {25, 111};
  f.paint_box1 = {260, 2, 124, 124};

  f.panel2 = {26, 138, 359, 41};
  f.label1 = {66, 12};
  f.label1_caption = "maximum number of options";
  f.dep = {231, 12, 29, 17};
  f.d3 = {263, 6, 17, 25};
  f.d3_range = {1, 25, 1, 10};

  f.flag_name = "lafet";
  f.flag_caption = "Lafet";
  f.flag = {27, 185, 62, 17};

  f.label3 = {24, 215};
  f.diam_start = {158, 215, 33, 17};
  f.d1 = {186, 209, 17, 25};
  f.label4 = {24, 245};
  f.diam_fin = {158, 245, 33, 17};
  f.d2 = {186, 238, 17, 25};
  f.label7 = {223, 215};
  f.w_cutt = {341, 215, 26, 17};
  f.slot = {369, 209, 17, 25};
  f.diameter_range = {100, 700, 10, 100};
  f.kerf_range = {0, 15, 1, 0};
  f.button1 = {232, 239, 153, 25};
  f.label6 = {23, 280};
  return f;
}

FormLayout RadialLayout() {
  FormLayout f;
  f.client_width = 402;
  f.client_height = 310;
  f.sizable = false;
  f.centred_on_screen = true;
  f.font_family = "MS Sans Serif";
  f.font_points = 8;

  f.panel1_height = 129;
  f.ll1 = {22, 5};
  f.has_label2 = false;
  f.ll2 = {22, 21};
  f.ll6 = {22, 37};
  f.ll3 = {22, 91};
  f.paint_box1 = {258, 3, 124, 124};

  f.panel2 = {21, 139, 236, 46};
  f.label1 = {7, 14};
  f.label1_caption = "Maximum number of options";
  f.dep = {156, 14, 29, 18};
  f.d3 = {188, 8, 17, 26};
  f.d3_range = {1, 99, 1, 99};

  f.flag_name = "board_center";
  f.flag_caption = "board in the middle";
  f.flag = {24, 196, 121, 17};

  f.label3 = {23, 225};
  f.diam_start = {157, 225, 33, 17};
  f.d1 = {185, 219, 17, 25};
  f.label4 = {23, 255};
  f.diam_fin = {157, 255, 33, 17};
  f.d2 = {185, 248, 17, 25};
  f.label7 = {233, 225};
  f.w_cutt = {344, 225, 21, 17};
  f.slot = {365, 219, 17, 25};
  f.diameter_range = {100, 700, 10, 100};
  f.kerf_range = {0, 15, 1, 0};
  f.button1 = {228, 249, 154, 25};
  f.label6 = {22, 285};
  return f;
}

}  // namespace

const FormLayout& LayoutFor(Method method) {
  static const FormLayout band = BandLayout();
  static const FormLayout radial = RadialLayout();
  return method == Method::kBand ? band : radial;
}

}  // namespace millplan
