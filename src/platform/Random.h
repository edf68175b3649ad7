#pragma once

#include <cstdint>
#include <random>

namespace loopline {

/// One seeded engine per world, so a run is replayed exactly from its seed.
class Random {
  public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}

    void Reseed(std::uint64_t seed) { engine_.seed(seed); }
    /// Uniform integer in [lo, hi): the top is excluded. Returns lo when the range is empty.
    int Range(int lo, int hi);
    /// Uniform float in [lo, hi]: both ends included.
    float Range(float lo, float hi);

  private:
    std::mt19937_64 engine_;
};

}  // namespace loopline
