#pragma once
// Chains of second-order stages H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) in direct form II,
// double precision. Arrays are sized at construction; processing never allocates.

#include <memory>

namespace FilterDesign
{

class BiquadCascade
{
public:
    // Below 1 stage means 12.
    explicit BiquadCascade(int maxStages);
    BiquadCascade(const BiquadCascade&) = delete;
    BiquadCascade& operator=(const BiquadCascade&) = delete;

    // Active stages = ceil(order / 2) when that lies in 0..maximum.
    void setOrder(int order);
    void copySettingsFrom(const BiquadCascade& other);
    // Keeps each stage's denominator and makes its numerator the matching all-pass.
    void turnIntoAllpass();
    void reset();

    int getNumStages() const { return stages_; }
    int getMaxStages() const { return maxStages_; }

    // Audio thread. One channel through the active stages; 0 without any.
    double processSample(double input) { return run(input, w1_.get(), w2_.get()); }

    // The coefficient arrays (maximum length) that a designer writes; refresh() afterwards.
    double* b0() { return b0_.get(); }
    double* b1() { return b1_.get(); }
    double* b2() { return b2_.get(); }
    double* a1() { return a1_.get(); }
    double* a2() { return a2_.get(); }
    const double* b0() const { return b0_.get(); }
    const double* b1() const { return b1_.get(); }
    const double* b2() const { return b2_.get(); }
    const double* a1() const { return a1_.get(); }
    const double* a2() const { return a2_.get(); }
    const float* singleCoefficients(int stage) const { return &single_[5 * stage]; }
    bool stateIsFinite() const;

protected:
    double run(double u, double* w1, double* w2) const
    {
        if (stages_ <= 0) return 0.0;
        double y = 0.0;
        for (int k = 0; k < stages_; ++k)
        {
            const double w = u - a1_[k] * w1[k] - a2_[k] * w2[k];
            y = b0_[k] * w + b1_[k] * w1[k] + b2_[k] * w2[k];
            w2[k] = w1[k];
            w1[k] = w;
            u = y;
        }
        return y;
    }
    void refreshSingle(int stage);

    int stages_;
    int maxStages_;
    std::unique_ptr<double[]> b0_, b1_, b2_, a1_, a2_;
    std::unique_ptr<float[]> single_;
    std::unique_ptr<double[]> w1_, w2_;
};

// Two channels through the same coefficients, each with its own state.
class BiquadCascadeStereo : public BiquadCascade
{
public:
    explicit BiquadCascadeStereo(int maxStages);
    void reset();
    double processLeft(double input) { return run(input, w1_.get(), w2_.get()); }
    double processRight(double input) { return run(input, w1Right_.get(), w2Right_.get()); }
    bool stateIsFinite() const;

private:
    std::unique_ptr<double[]> w1Right_, w2Right_;
};

} // namespace FilterDesign
