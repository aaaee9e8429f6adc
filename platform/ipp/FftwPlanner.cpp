#include "platform/ipp/FftwPlanner.h"

#include "platform/ipp/FftwWisdom.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include <dlfcn.h>

namespace Zh::Ipp
{
namespace
{

// FFTW_MEASURE, capped at 1 s per plan, always at set-up time. Measured here: 0.18 s (2^11) and 0.5 s
// (2^14) per plan, well inside the cap; FFTW_ESTIMATE plans in ~2 ms but ran up to 1.9x slower (2^16:
// 236 us against 122 us), and a cap of 0.2 s gave plans as slow as that from 2^13 up. The measuring is
// paid once per user and machine: the wisdom file (FftwWisdom.h) gives later processes the same plans
// in about 2 ms for all the convolver's sizes, and within a process a known length is a lookup. A cold
// cache still measures at once rather than planning FFTW_ESTIMATE and measuring later, which would
// either run the slower plans or swap plans under the audio thread.
constexpr unsigned kRigour = FFTW_MEASURE;
constexpr double kPlanSeconds = 1.0;

// A plan cut short by the cap is stored as an impatient one, which a later patient lookup does not
// find, so the next process measures it again. Tests that count measured plans on a loaded machine
// lift the cap through ZH_FFTW_PLAN_SECONDS (0.1 to 600 s); nothing else sets it.
double planSeconds()
{
    static const double seconds = [] {
        const char* text = std::getenv("ZH_FFTW_PLAN_SECONDS");
        const double v = text ? std::strtod(text, nullptr) : 0.0;
        return v >= 0.1 && v <= 600.0 ? v : kPlanSeconds;
    }();
    return seconds;
}

// libfftw3f (and its threads library, whose hooks it keeps) is loaded with the first bundle and would
// be unloaded with the last, taking with it FFTW's planner state, which it frees only in fftwf_cleanup:
// a call no bundle may make for the others. Kept loaded, that state stays reachable and is reused by
// the next load. Nothing to do where FFTW is linked into this binary itself.
void keepLoaded(void* fftwSymbol)
{
    Dl_info theirs{}, ours{};
    if (!dladdr(fftwSymbol, &theirs) || !theirs.dli_fname) return;
    if (dladdr(reinterpret_cast<void*>(&keepLoaded), &ours) && ours.dli_fbase == theirs.dli_fbase) return;
    // The handle is never closed on purpose.
    dlopen(theirs.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// The limit is FFTW's global state, shared with anything else in the process: set it only around our own
// planning.
struct PlanTimeLimit
{
    PlanTimeLimit() { fftwf_set_timelimit(planSeconds()); }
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
        bool measured = false;
        if (in && out)
        {
            made.forward = plan([&](unsigned f) { return fftwf_plan_dft_r2c_1d(n, in, out, f); }, measured);
            made.inverse =
                plan([&](unsigned f) { return fftwf_plan_dft_c2r_1d(n, out, in, f | FFTW_DESTROY_INPUT); },
                     measured);
        }
        fftwf_free(in);
        fftwf_free(out);
        if (!made.forward || !made.inverse)
        {
            if (made.forward) fftwf_destroy_plan(made.forward);
            if (made.inverse) fftwf_destroy_plan(made.inverse);
            return false;
        }
        if (measured) saveWisdom();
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
        bool measured = false;
        if (in && out)
        {
            made.forward =
                plan([&](unsigned f) { return fftwf_plan_dft_1d(n, in, out, FFTW_FORWARD, f); }, measured);
            made.inverse =
                plan([&](unsigned f) { return fftwf_plan_dft_1d(n, in, out, FFTW_BACKWARD, f); }, measured);
        }
        fftwf_free(in);
        fftwf_free(out);
        if (!made.forward || !made.inverse)
        {
            if (made.forward) fftwf_destroy_plan(made.forward);
            if (made.inverse) fftwf_destroy_plan(made.inverse);
            return false;
        }
        if (measured) saveWisdom();
        complex_[n] = made;
        plans = made;
        return true;
    }

    PlannerStats stats()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return stats_;
    }

private:
    // The plan from wisdom when FFTW has it for this problem, else a newly measured one.
    template <typename Make> fftwf_plan plan(Make make, bool& measured)
    {
        if (fftwf_plan known = make(kRigour | FFTW_WISDOM_ONLY))
        {
            ++stats_.plansFromWisdom;
            return known;
        }
        PlanTimeLimit limit;
        fftwf_plan fresh = make(kRigour);
        if (fresh)
        {
            ++stats_.plansMeasured;
            measured = true;
        }
        return fresh;
    }

    void saveWisdom()
    {
        if (exportWisdomFile(wisdomPath_)) ++stats_.wisdomSaves;
    }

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
        if (!wisdomRead_)
        {
            // Once per bundle: a second bundle's import re-adds what FFTW already holds.
            keepLoaded(reinterpret_cast<void*>(&fftwf_execute));
#ifdef ZH_HAVE_FFTW_THREADS
            keepLoaded(reinterpret_cast<void*>(&fftwf_make_planner_thread_safe));
#endif
            wisdomPath_ = wisdomFilePath();
            stats_.wisdomImported = importWisdomFile(wisdomPath_);
            wisdomRead_ = true;
        }
    }

    std::mutex lock_;
    bool wisdomRead_ = false;
    std::string wisdomPath_;
    PlannerStats stats_;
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
PlannerStats plannerStats()
{
    return cache().stats();
}
unsigned planRigour()
{
    return kRigour;
}

} // namespace Zh::Ipp
