#include "launch/program_variant.h"

namespace millplan {

const ProgramVariant& BandVariant() {
  static const ProgramVariant variant{Method::kBand, "Bandplan",
                                      "Cutting Optimization 13.01.2025 version 4.1.1.2",
                                      "(for band saws) Optimization task № "};
  return variant;
}

const ProgramVariant& RadialVariant() {
  static const ProgramVariant variant{Method::kRadial, "Spokeplan",
                                      "Cutting Optimization 13.01.2025 version 4.0.0.2",
                                      "(for radial method) Optimization task № "};
  return variant;
}

}  // namespace millplan
