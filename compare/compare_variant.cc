#include "compare/compare_variant.h"

namespace millplan::compare {

const ProgramVariant& ProgramOf(Variant variant) {
  return variant == Variant::kBandPlain || variant == Variant::kBandLafet ? BandVariant()
                                                                          : RadialVariant();
}

bool VariantFlag(Variant variant) {
  return variant == Variant::kBandLafet || variant == Variant::kRadialCentre;
}

std::string VariantName(Variant variant) {
  switch (variant) {
    case Variant::kBandPlain:
      return "band saw";
    case Variant::kBandLafet:
      return "band saw, lafet";
    case Variant::kRadialPlain:
      return "radial";
    case Variant::kRadialCentre:
      return "radial, centre board";
  }
  return "";
}

const char* VariantColour(Variant variant) {
  switch (variant) {
    case Variant::kBandPlain:
      return "#1f77b4";
    case Variant::kBandLafet:
      return "#e07b00";
    case Variant::kRadialPlain:
      return "#2a9d3a";
    case Variant::kRadialCentre:
      return "#c62828";
  }
  return "#000000";
}

std::string ColumnName(const Column& column, bool with_kerf) {
  std::string name = VariantName(column.variant);
  if (with_kerf) name += ", kerf " + std::to_string(column.kerf) + " mm";
  return name;
}

std::string ColumnSlug(const Column& column) {
  static constexpr std::array<const char*, 4> kSlugs = {"band", "band-lafet", "radial",
                                                        "radial-centre"};
  return std::string(kSlugs[static_cast<size_t>(column.variant)]) + "_k" +
         std::to_string(column.kerf);
}

}  // namespace millplan::compare
