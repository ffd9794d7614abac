// The process-wide generator behind CrtRand/CrtSrand.
#include "rules/crt_random.h"

namespace {

CrtRandSource g_generator;
// Not owned: a source set here must stay alive until it is replaced, and meanwhile seeds go to it,
// leaving g_generator's state as it was.
RandSource* g_override = nullptr;

RandSource& Current() {
    return g_override ? *g_override : g_generator;
}

}  // namespace

void CrtSrand(uint32_t seed) {
    Current().Seed(seed);
}
int32_t CrtRand() {
    return Current().Next();
}

RandSource* SetRandSource(RandSource* source) {
    RandSource* previous = g_override;
    g_override = source;
    return previous;
}
