// SPDX-License-Identifier: MIT
// A small seeded random source whose sequence is the same on every platform and library.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

namespace chromaset::sample {

// SplitMix64: one 64-bit state, a fixed sequence per seed.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A whole number in [low, high].
    int between(int low, int high) {
        const auto span = static_cast<std::uint64_t>(high - low) + 1;
        return low + static_cast<int>(next() % span);
    }
    // A real number in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    // A real number in [low, high).
    double real(double low, double high) { return low + (high - low) * unit(); }
    // Puts the items in a random order (Fisher-Yates).
    template <typename T>
    void shuffle(std::span<T> items) {
        for (std::size_t i = items.size(); i > 1; --i) {
            std::swap(items[i - 1], items[static_cast<std::size_t>(next() % i)]);
        }
    }
    // A new source derived from this one, so that one part's draws do not shift another's.
    Random fork() { return Random(next()); }

  private:
    std::uint64_t state_;
};

}  // namespace chromaset::sample
