// Small set-ups for driving single steps of the band-saw optimiser: a task
// diameter task built in code and a prepared optimiser.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "bandsaw/band_optimizer.h"
#include "job/diameter_job.h"
#include "job/diameter_task.h"
#include "tests/bandsaw/band_optimizer_peer.h"

namespace millplan::testing {

inline SizeItem Size(int32_t h, int32_t w, int32_t l, double stoim = 1.0, bool q = false,
                     int32_t nn = 0) {
  SizeItem size;
  size.h = h;
  size.w = w;
  size.l = l;
  size.stoim = stoim;
  size.q = q;
  size.nn = nn;
  return size;
}

// A log: diameter (also the sapwood diameter unless given), large-end diameter, length.
inline DiameterJob Log(int32_t d_main, int32_t d_ext, int32_t l, int32_t sapwood = -1) {
  DiameterJob job;
  job.d_main = d_main;
  job.d_ext = d_ext;
  job.sapwood_diameter = sapwood < 0 ? d_main : sapwood;
  job.l = l;
  return job;
}

struct BandSetup {
  BandSetup(std::vector<SizeItem> sizes, DiameterJob log, double kerf, int32_t depth = 5,
            bool lafet = false) {
    // The task's order: thickness, length, width.
    std::stable_sort(sizes.begin(), sizes.end(), [](const SizeItem& a, const SizeItem& b) {
      if (a.h != b.h) return a.h < b.h;
      if (a.l != b.l) return a.l < b.l;
      return a.w < b.w;
    });
    input.sizes = sizes;
    input.depth = depth;
    input.kerf = kerf;
    input.lafet = lafet;
    if (lafet) {
      for (const SizeItem& size : sizes) {
        if (!size.q) input.lafet_sizes.push_back(size);
      }
      std::stable_sort(
          input.lafet_sizes.begin(), input.lafet_sizes.end(),
          [](const SizeItem& a, const SizeItem& b) { return a.w != b.w ? a.w < b.w : a.h < b.h; });
    }
    input.job = log;
  }

  // An optimiser for the input as it stands, prepared; depth and the kept
  // list as Run sets them. Its steps and state through the peer.
  BandOptimizerPeer& Prepared(BandEngine engine = BandEngine::kReference) {
    instance.emplace(input, engine);
    optimizer.emplace(*instance);
    optimizer->Prepare();
    optimizer->depth = input.depth;
    optimizer->kept.assign(input.depth, BlockVariant{});
    return *optimizer;
  }

  DiameterTask input;
  std::optional<BandOptimizer> instance;
  std::optional<BandOptimizerPeer> optimizer;
};

// A count row of a group list.
inline CountRow Count(int32_t value, int32_t n, int32_t index = 0, int32_t len_max = 0) {
  CountRow row;
  row.cc_value = value;
  row.cc_n = n;
  row.cc_index = index;
  row.cc_len_max = len_max;
  return row;
}

}  // namespace millplan::testing
