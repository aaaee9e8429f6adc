#include "platform/ipp/FftwPlanner.h"

#include <map>
#include <mutex>

namespace Zh::Ipp
{
namespace
{

// FFTW_MEASURE, capped at 1 s per plan: a new length costs that planning once per process and
// direction, always at set-up time; every later set-up of it is a lookup. Measured here: 0.18 s (2^11)
// and 0.5 s (2^14) per plan, well inside the cap, so the suite's sizes get the fully measured plans;
// FFTW_ESTIMATE plans in ~2 ms but ran up to 1.9x slower (2^16: 236 us against 122 us), and a cap of
// 0.2 s gave plans as slow as that from 2^13 up.
constexpr unsigned kRigour = FFTW_MEASURE;
constexpr double kPlanSeconds = 1.0;

// The limit is FFTW's global state, shared with anything else in the process: set it only around our own
// planning.
struct PlanTimeLimit
{
    PlanTimeLimit() { fftwf_set_timelimit(kPlanSeconds); }
    ~PlanTimeLimit() { fftwf_set_timelimit(FFTW_NO_TIMELIMIT); }
};

class PlanCache
{
public:
    ~PlanCache()
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (auto& entry : real_)
        {
            fftwf_destroy_plan(entry.second.forward);
            fftwf_destroy_plan(entry.second.inverse);
        }
        for (auto& entry : complex_)
        {
            fftwf_destroy_plan(entry.second.forward);
            fftwf_destroy_plan(entry.second.inverse);
        }
    }

    bool real(int n, RealPlans& plans)
    {
        std::lock_guard<std::mutex> hold(lock_);
        prepare();
        auto found = real_.find(n);
        if (found != real_.end())
        {
            plans = found->second;
            return true;
        }
        float* in = fftwf_alloc_real(static_cast<size_t>(n) + 2);
        fftwf_complex* out = fftwf_alloc_complex(static_cast<size_t>(n) / 2 + 1);
        RealPlans made;
        if (in && out)
        {
            PlanTimeLimit limit;
            made.forward = fftwf_plan_dft_r2c_1d(n, in, out, kRigour);
            made.inverse = fftwf_plan_dft_c2r_1d(n, out, in, kRigour | FFTW_DESTROY_INPUT);
        }
        fftwf_free(in);
        fftwf_free(out);
        if (!made.forward || !made.inverse)
        {
            if (made.forward) fftwf_destroy_plan(made.forward);
            if (made.inverse) fftwf_destroy_plan(made.inverse);
            return false;
        }
        real_[n] = made;
        plans = made;
        return true;
    }

    bool complex(int n, ComplexPlans& plans)
    {
        std::lock_guard<std::mutex> hold(lock_);
        prepare();
        auto found = complex_.find(n);
        if (found != complex_.end())
        {
            plans = found->second;
            return true;
        }
        fftwf_complex* in = fftwf_alloc_complex(static_cast<size_t>(n));
        fftwf_complex* out = fftwf_alloc_complex(static_cast<size_t>(n));
        ComplexPlans made;
        if (in && out)
        {
            PlanTimeLimit limit;
            made.forward = fftwf_plan_dft_1d(n, in, out, FFTW_FORWARD, kRigour);
            made.inverse = fftwf_plan_dft_1d(n, in, out, FFTW_BACKWARD, kRigour);
        }
        fftwf_free(in);
        fftwf_free(out);
        if (!made.forward || !made.inverse)
        {
            if (made.forward) fftwf_destroy_plan(made.forward);
            if (made.inverse) fftwf_destroy_plan(made.inverse);
            return false;
        }
        complex_[n] = made;
        plans = made;
        return true;
    }

private:
    void prepare()
    {
        if (!alignmentKnown_)
        {
            // fftwf_alignment_of is the address modulo FFTW's SIMD alignment: find that modulus once so
            // that transforms can test alignment inline.
            float* base = fftwf_alloc_real(64);
            size_t a = 4;
            while (a < 64 &&
                   fftwf_alignment_of(reinterpret_cast<float*>(reinterpret_cast<char*>(base) + a)) != 0)
                a *= 2;
            fftwf_free(base);
            gSimdAlignment = a;
            alignmentKnown_ = true;
        }
#ifdef ZH_HAVE_FFTW_THREADS
        // Every bundle carries its own copy of this lock, but all of them share the one libfftw3f of
        // the process: FFTW's own planner lock keeps bundles from planning at the same moment.
        if (!threadSafe_)
        {
            fftwf_make_planner_thread_safe();
            threadSafe_ = true;
        }
#endif
    }

    std::mutex lock_;
    bool threadSafe_ = false;
    bool alignmentKnown_ = false;
    std::map<int, RealPlans> real_;
    std::map<int, ComplexPlans> complex_;
};

PlanCache& cache()
{
    static PlanCache instance;
    return instance;
}

} // namespace

bool getRealPlans(int n, RealPlans& plans)
{
    return cache().real(n, plans);
}
bool getComplexPlans(int n, ComplexPlans& plans)
{
    return cache().complex(n, plans);
}
unsigned planRigour()
{
    return kRigour;
}

} // namespace Zh::Ipp
