// The four ways a task can be sawn that the comparison sets side by side, and
// a column of the comparison: one of them with one saw kerf.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "launch/program_variant.h"

namespace millplan::compare {

enum class Variant {
  kBandPlain,     // band saw, lafet off
  kBandLafet,     // band saw, lafet on
  kRadialPlain,   // radial method without a board in the middle
  kRadialCentre,  // radial method with the centre board
};

// In the order of every table, chart legend and tie-break.
inline constexpr std::array<Variant, 4> kVariants = {Variant::kBandPlain, Variant::kBandLafet,
                                                     Variant::kRadialPlain, Variant::kRadialCentre};

const ProgramVariant& ProgramOf(Variant variant);
inline Method MethodOf(Variant variant) { return ProgramOf(variant).method; }
// The variant flag of the settings row: `lafet` for band saws, `board_center` for radial.
bool VariantFlag(Variant variant);
// "band saw", "band saw, lafet", "radial", "radial, centre board".
std::string VariantName(Variant variant);
// Line colour of the variant in the charts.
const char* VariantColour(Variant variant);

// One line of the comparison.
struct Column {
  Variant variant = Variant::kBandPlain;
  int32_t kerf = 0;  // mm

  friend bool operator==(const Column&, const Column&) = default;
};

// The variant's name, with ", kerf 3 mm" when with_kerf.
std::string ColumnName(const Column& column, bool with_kerf);
// For file names: "band-lafet_k3".
std::string ColumnSlug(const Column& column);

}  // namespace millplan::compare
