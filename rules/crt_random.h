// The C library's generator as the program's original platform had it: a 15-bit linear
// congruential generator (0..32767) seeded with srand. Deals and picks depend on this range, so
// the rules use it through this one seam, which tests replace with a scripted source.
#pragma once
#include <cstdint>

constexpr int32_t CRT_RAND_MAX = 0x7FFF;

class RandSource {
public:
    virtual ~RandSource() = default;
    virtual void Seed(uint32_t seed) = 0;
    virtual int32_t Next() = 0;  // 0..CRT_RAND_MAX
};

// The generator itself: state = state x 214013 + 2531011, result bits 16..30 of the state.
class CrtRandSource : public RandSource {
public:
    void Seed(uint32_t seed) override { m_state = seed; }
    int32_t Next() override {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int32_t>((m_state >> 16) & CRT_RAND_MAX);
    }

private:
    uint32_t m_state = 1;
};

void CrtSrand(uint32_t seed);
int32_t CrtRand();
// Replaces the process-wide source; nullptr restores the generator. Returns the previous one
// (nullptr for the generator).
RandSource* SetRandSource(RandSource* source);
