// A generator for tests that answers a script of numbers instead of the C library's sequence.
#pragma once
#include <cstdint>
#include <vector>

#include "rules/crt_random.h"

// Answers a script of numbers (round and round) and records the seeds it was given.
class ScriptedRand : public RandSource {
public:
    explicit ScriptedRand(std::vector<int32_t> script) : m_script(std::move(script)) {
        m_previous = SetRandSource(this);
    }
    ~ScriptedRand() override { SetRandSource(m_previous); }
    void Seed(uint32_t seed) override { seeds.push_back(seed); }
    int32_t Next() override { return m_script[m_next++ % m_script.size()]; }
    std::vector<uint32_t> seeds;

private:
    std::vector<int32_t> m_script;
    size_t m_next = 0;
    RandSource* m_previous;
};
