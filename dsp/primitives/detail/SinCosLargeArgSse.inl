// Sine and cosine of one float with an argument reduction that is exact for every float, in
// double precision, for the SSE levels: the reduction by pi/2, the exception signaller and
// the large-argument routine itself.
//
// No include guard on purpose: included at global scope by a level's .cpp after it defined
// PRIM_LEVEL_NS and PRIM_LEVEL(name). Both SSE levels compile this same text.

namespace PRIM_LEVEL_NS
{
namespace
{
using namespace sincoslarge;

inline std::uint64_t bitsOfDouble (double d)
{
    std::uint64_t u;
    std::memcpy (&u, &d, sizeof u);
    return u;
}

inline double doubleOfBits (std::uint64_t u)
{
    double d;
    std::memcpy (&d, &u, sizeof d);
    return d;
}

// s = a + b with err the exact rounding error (any order of magnitudes).
inline double twoSum (double a, double b, double& err)
{
    const double s = a + b;
    const double bb = s - a;
    err = (a - (s - bb)) + (b - bb);
    return s;
}

// p modulo 8, exactly: p is a product of the table method (non-negative); from 2^55 up every
// bit of it is a multiple of 8.
inline double modEight (double p)
{
    if (p >= 0x1p55)
        return 0.0;
    return p - 8.0 * std::floor (p * 0.125);
}

// ax - kd pi/4 with the split whose parts times kd are exact (but the last), the rounding
// errors of the subtractions carried in lo.
template <int Parts>
inline void subtractMultiple (double ax, double kd, const double (&part)[Parts], double& hi, double& lo)
{
    hi = ax - kd * part[0];  // exact: kd pi/4 lies within a factor of two of ax
    lo = 0.0;
    for (int i = 1; i < Parts; ++i)
    {
        double err;
        hi = twoSum (hi, -(kd * part[i]), err);
        lo += err;
    }
}

// x 4/pi modulo 8 from the chunks of 4/pi, for a finite x of 2^30 or more: the octant count J
// (mod 8) and the fraction (fhi, flo) in [0, 1).
inline void octantsFromTable (std::uint64_t absBits, std::int32_t biasedExponent, std::int32_t& octants, double& fhi, double& flo)
{
    // ax 2^-200, so that the products stay far from overflow; split into 26 leading bits and
    // the rest, each exact against a 25-bit chunk.
    const double xs = doubleOfBits (absBits - (std::uint64_t { 200 } << 52));
    const double xh = doubleOfBits (bitsOfDouble (xs) & ~((std::uint64_t { 1 } << 27) - 1));
    const double xl = xs - xh;
    const std::int32_t v = (biasedExponent - 1053) / 25;
    // xh T[v] is a multiple of 8 octants (whole turns); the pairs of equal weight follow, the
    // largest first, each product exact and reduced modulo 8 exactly.
    double hi = 0.0, lo = 0.0;
    for (std::int32_t i = 0; i < 8; ++i)
    {
        double err;
        hi = twoSum (hi, modEight (xh * kPrimFourOverPiChunks[v + i + 1]), err);
        lo += err;
        hi = twoSum (hi, modEight (xl * kPrimFourOverPiChunks[v + i]), err);
        lo += err;
    }
    double j = std::floor (hi);
    if (hi == j && lo < 0.0)
        j -= 1.0;
    double err;
    fhi = twoSum (hi - j, lo, err);  // hi - j is exact
    flo = err;
    octants = static_cast<std::int32_t> (std::fmod (j, 8.0));
}
} // namespace
} // namespace PRIM_LEVEL_NS

void PRIM_LEVEL (vecSinCosSignal) (std::int32_t code)
{
    // Only the exception flag matters; volatile keeps the operation in.
    volatile double a = 0.0, b = 0.0;
    switch (code)
    {
        case 12:
            a = b = 1.7976931348623157e308;
            break;
        case 17:
            a = b = 2.2250738585072019e-308;  // the smallest normal double plus one ulp
            break;
        case 18:
            a = 1.0;
            b = 0.0;
            break;
        case 19:
            a = 0.0;
            b = 0.0;
            break;
        default:
            return;
    }
    volatile double result = (code == 12 || code == 17) ? a * b : a / b;
    (void) result;
}

std::int32_t PRIM_LEVEL (vecSinCosReduce) (double x, ReducedAngle* out)
{
    using namespace PRIM_LEVEL_NS;
    const std::uint64_t bits = bitsOfDouble (x);
    const auto e = static_cast<std::int32_t> ((bits >> 52) & 0x7FF);
    const bool negative = (bits >> 63) != 0;
    const std::uint64_t absBits = bits & 0x7FFFFFFFFFFFFFFFull;
    const double ax = doubleOfBits (absBits);
    double hi, lo;
    std::int32_t halfTurns;  // multiples of pi/2 taken off
    if (e < 1053)
    {
        const auto j = static_cast<std::uint32_t> (ax * kFourOverPi);  // below 2^31
        const double kd = static_cast<double> (j + (j & 1u));
        static constexpr double four[4] = { kPi4Four1, kPi4Four2, kPi4Four3, kPi4Four4 };
        static constexpr double five[5] = { kPi4Five1, kPi4Five2, kPi4Five3, kPi4Five4, kPi4Five5 };
        if (e < 1046)
            subtractMultiple (ax, kd, four, hi, lo);
        else
            subtractMultiple (ax, kd, five, hi, lo);
        halfTurns = static_cast<std::int32_t> ((j + 1u) / 2u);
    }
    else
    {
        std::int32_t octants;
        double fhi, flo;
        octantsFromTable (absBits, e, octants, fhi, flo);
        if ((octants & 1) != 0)
        {
            double err;
            fhi = twoSum (fhi, -1.0, err);
            flo += err;
        }
        halfTurns = (octants + 1) / 2;
        // Octants to radians: W (25 bits) times the 23-bit head of pi/4 is exact.
        const double w = doubleOfBits (bitsOfDouble (fhi) & ~((std::uint64_t { 1 } << 28) - 1));
        const double rest = fhi - w;
        const double head = w * kPi4Head;
        const double tail = rest * kPi4Head + (fhi * kPi4Tail + flo * kPi4Head);
        hi = head + tail;
        lo = tail - (hi - head);
    }
    if (negative)
    {
        hi = -hi;
        lo = -lo;
        halfTurns = -halfTurns;
    }
    out->hi = hi + lo;
    out->lo = lo + (hi - out->hi);
    return halfTurns & 3;
}

void PRIM_LEVEL (vecSinCosLargeArg) (std::int32_t index, const float* src, float* sinDst, float* cosDst, std::int32_t* status)
{
    using namespace PRIM_LEVEL_NS;
    float x;
    std::memcpy (&x, src + index, sizeof x);
    std::uint32_t xb;
    std::memcpy (&xb, &x, sizeof xb);
    if ((xb & 0x7FFFFFFFu) == 0x7F800000u)
    {
        const std::uint32_t nanBits = 0xFFC00000u;
        std::memcpy (sinDst + index, &nanBits, sizeof nanBits);
        std::memcpy (cosDst + index, &nanBits, sizeof nanBits);
        PRIM_LEVEL (vecSinCosSignal) (kPrimWarnDomain);
        *status = kPrimWarnDomain;
        return;
    }
    const double d = static_cast<double> (x);
    if (d != d)
    {
        const auto q = static_cast<float> (d * d);  // the input NaN, quieted
        sinDst[index] = q;
        cosDst[index] = q;
        return;
    }
    if (d == 0.0)
    {
        sinDst[index] = x;
        cosDst[index] = 1.0f;
        return;
    }
    std::int32_t quadrant = 0;
    double a = d, carry = 0.0;
    if (std::fabs (d) >= 131072.0)
    {
        ReducedAngle r;
        quadrant = PRIM_LEVEL (vecSinCosReduce) (d, &r);
        a = r.hi;
        carry = r.lo;
    }
    // Nearest multiple k of pi/32; three parts of pi/32 make a - k pi/32 exact to far below
    // the result's precision.
    const double shifted = a * kThirtyTwoOverPi + kRoundShift52;
    const auto k = static_cast<std::int32_t> (static_cast<std::uint32_t> (bitsOfDouble (shifted)));
    const double kd = shifted - kRoundShift52;
    const double t = a - kd * kPi32Part1;
    const double h = t - kd * kPi32Part2;
    const double lo = (((t - h) - kd * kPi32Part2) - kd * kPi32Part3) + carry;

    const double z = h * h;
    const double ps = ((((z * kInvFact9 - kInvFact7) * z + kInvFact5) * z - kInvFact3) * z) * h;
    const double pc = (((z * kInvFact8 - kInvFact6) * z + kInvFact4) * z - 0.5) * z;
    // sin (j pi/32 + h + lo) from the table entry, with the rounding errors of the two
    // leading additions added back (Chi h is exact: Chi is a power of two).
    auto sineAt = [h, lo, ps, pc] (std::int32_t j) {
        const double* entry = kPrimSinCosTable[j & 63];
        const double clo = entry[0], shi = entry[1], slo = entry[2], chi = entry[3];
        const double cj = clo + chi;
        const double a1 = chi * h + shi;
        const double m = clo * h + a1;
        return m + ((((cj * ps + shi * pc) + ((cj - h * shi) * lo + slo)) + (chi * h + (shi - a1))) + (clo * h + (a1 - m)));
    };
    const std::int32_t js = 16 * quadrant + k;
    sinDst[index] = static_cast<float> (sineAt (js));
    cosDst[index] = static_cast<float> (sineAt (js + 16));
}
