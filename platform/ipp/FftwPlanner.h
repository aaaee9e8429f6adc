#pragma once
// The one place that talks to FFTW's planner. Plans are made once per transform length (from the
// user's wisdom file when it knows the length, else measured and added to it) and kept for
// the life of the process (set-ups live in caller memory that is freed without telling us), so a
// second set-up of a known length costs a lookup. Main or set-up thread only: takes the planner lock.

#include <cstddef>

#include <fftw3.h>

namespace Zh::Ipp
{

struct RealPlans
{
    fftwf_plan forward = nullptr; // r2c, out of place, on SIMD-aligned arrays
    fftwf_plan inverse = nullptr; // c2r, out of place, input destroyed
};

struct ComplexPlans
{
    fftwf_plan forward = nullptr; // c2c, out of place
    fftwf_plan inverse = nullptr;
};

// False when FFTW could not make the plans.
bool getRealPlans(int n, RealPlans& plans);
bool getComplexPlans(int n, ComplexPlans& plans);

// What this process's planner has done so far (this bundle's share of it).
struct PlannerStats
{
    bool wisdomImported = false; // the wisdom file was read and accepted
    int plansFromWisdom = 0;     // plans made from wisdom alone, without measuring
    int plansMeasured = 0;
    int wisdomSaves = 0; // wisdom files written
};
PlannerStats plannerStats();

// The planner rigour used for every plan (FFTW_MEASURE).
unsigned planRigour();

// The byte alignment FFTW's plans assume of their arrays (learnt at the first plan). Any thread.
inline size_t gSimdAlignment = 64;

} // namespace Zh::Ipp
