#pragma once
// Poles and zeros of a normalised analog prototype: Butterworth, Chebychev or inverse Chebychev, as a
// low-pass or a low shelf. One entry per conjugate pair, then the real one when the order is odd.

#include "effects/mbdistortion/filterdesign/Complex.h"

namespace FilterDesign
{

class PrototypeDesigner
{
public:
    static constexpr int kMaxEntries = 13;
    // The highest order whose pairs and real entry fit the output arrays.
    static constexpr int kMaxOrder = 2 * kMaxEntries - 1;

    enum Method
    {
        kButterworth = 1,
        kChebychev = 2,
        kInverseChebychev = 3
    };
    enum Mode
    {
        kLowpass = 1,
        kLowShelving = 2
    };

    PrototypeDesigner();

    // Orders below 1 or above kMaxOrder are ignored.
    void setOrder(int order);
    void setApproximationMethod(int method);
    void setPrototypeMode(int mode);
    void setGain(double gainDb);
    void setReferenceGain(double gainDb);

    int getOrder() const { return order_; }
    int getApproximationMethod() const { return method_; }
    int getPairCount() const { return pairs_; }
    bool hasRealEntry() const { return real_ != 0; }
    int getFinitePoleCount() const { return finitePoles_; }
    int getFiniteZeroCount() const { return finiteZeros_; }
    double getPassbandRipple() const { return passbandRipple_; }

    // Designs when a setter changed something, then copies the pair and real entries.
    void getPolesAndZeros(Complex* poles, Complex* zeros);

private:
    void design();
    void designButterworthLowpass();
    void designChebychevLowpass();
    void designInverseChebychevLowpass();
    void designButterworthShelf();
    void designChebychevShelf();
    void designInverseChebychevShelf();

    int order_ = 2;
    int method_ = kButterworth;
    int mode_ = kLowpass;
    double passbandRipple_ = 3.0102999566398125;
    double stopbandRejection_ = 60.0;
    double gain_ = 0.0;
    double referenceGain_ = 0.0;
    double chebychevEdge_ = 0.95;
    double inverseChebychevEdge_ = 0.05;
    int pairs_ = 1;
    int real_ = 0;
    int finitePoles_ = 2;
    int finiteZeros_ = 0;
    Complex zeros_[kMaxEntries];
    Complex poles_[kMaxEntries];
    bool dirty_ = true;
};

} // namespace FilterDesign
