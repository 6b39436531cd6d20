// Bounds of the float kernels, with the processor's reciprocal estimate r = (1 + eps) / d,
// |eps| <= 1.5 * 2^-12 (the widest estimate any maker's processor may give), and u = 2^-24 for
// float, 2^-53 for double:
// - constant by float vector: e = 1 - fl(d r) is exact (Sterbenz), q0 = fl(c r), and
//   q0 + (e q0 + q0) e equals c/d (1 - delta) up to eps^3 and roundings of the correction terms
//   of order eps * u; with the rounding of d r, of c r and of the last addition, |q - c/d| <= 3u|c/d|
//   plus terms below 0.2u: 3.2u.
// - complex float: products and sums of the numerators cost 2u of |n||d| (cancellation makes the
//   error absolute), m two roundings, the Newton step from the estimate eps^2 < 2.3u and two
//   roundings, the last product one: below 8u |n| / |d| in each part.
// - double: 1/d0 = d4 fl(Q13 fl(1/fl(Q02 Q13))) with Q02 = d0 d4; the error of Q13 cancels, which
//   leaves the roundings of Q02, P, R, Q13 R, the product with d4 and the product with n: 6u
//   relative; the snap to a multiple of four units adds -1 to +2 units: 6u |q| + 2.5 ulp against
//   the IEEE quotient (half an ulp of its own).
// - complex double: as complex float without the estimate (R = 1/(m0 m1), m1 R): below 8u |n|/|d|.
#include "primitives/DivideReference.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace primtest
{
namespace
{
template <typename T> T get (const void* p, std::size_t i)
{
    T v;
    std::memcpy (&v, static_cast<const unsigned char*> (p) + i * sizeof (T), sizeof v);
    return v;
}
template <typename T> void put (void* p, std::size_t i, T v) { std::memcpy (static_cast<unsigned char*> (p) + i * sizeof (T), &v, sizeof v); }

std::int64_t zeroRule (cantorel_prim::Int128 num, std::int64_t lo, std::int64_t hi) { return num > 0 ? hi : num < 0 ? lo : 0; }

std::int64_t scaled (cantorel_prim::Int128 num, cantorel_prim::Int128 den, std::int32_t sf, std::int64_t lo, std::int64_t hi, bool& zero)
{
    if (den == 0)
    {
        zero = true;
        return zeroRule (num, lo, hi);
    }
    return exactScaledQuotient (num, den, sf, lo, hi);
}

template <typename T> bool sameValue (T got, T want)
{
    if (std::isnan (want))
        return std::isnan (got);
    return got == want && std::signbit (got) == std::signbit (want);
}

std::string describe (std::size_t i, double got, double want, double bound)
{
    std::ostringstream s;
    s.precision (17);
    s << "element " << i << ": got " << got << ", want " << want << " within " << bound;
    return s.str();
}

double ulpOf (double x)
{
    const double a = std::fabs (x);
    return std::nextafter (a, std::numeric_limits<double>::infinity()) - a;
}
} // namespace

std::int64_t exactScaledQuotient (cantorel_prim::Int128 num, cantorel_prim::Int128 den, std::int32_t sf, std::int64_t lo, std::int64_t hi)
{
    // Beyond these scales every non-zero quotient saturates or rounds to 0 without a tie.
    if (sf > 100)
        sf = 100;
    if (sf < -64)
        sf = -64;
    // The same steps in 64 bits where they fit, for the sweeps' sake.
    if (sf >= -30 && sf <= 30 && num >= INT32_MIN * 2ll && num <= INT32_MAX * 2ll && den >= INT32_MIN * 2ll && den <= INT32_MAX * 2ll)
    {
        std::int64_t n = static_cast<std::int64_t> (num), d = static_cast<std::int64_t> (den);
        if (sf >= 0)
            d *= std::int64_t (1) << sf;
        else
            n *= std::int64_t (1) << -sf;
        if (d < 0)
        {
            n = -n;
            d = -d;
        }
        std::int64_t q = n / d, r = n % d;
        if (r < 0)
        {
            q -= 1;
            r += d;
        }
        if (2 * r > d || (2 * r == d && (q & 1) != 0))
            q += 1;
        return std::min (std::max (q, lo), hi);
    }
    if (sf >= 0)
        den *= static_cast<cantorel_prim::Int128> (1) << sf;
    else
        num *= static_cast<cantorel_prim::Int128> (1) << -sf;
    if (den < 0)
    {
        num = -num;
        den = -den;
    }
    cantorel_prim::Int128 q = num / den, r = num % den;
    if (r < 0)
    {
        q -= 1;
        r += den;
    }
    if (2 * r > den || (2 * r == den && (q & 1) != 0))
        q += 1;
    if (q < lo)
        return lo;
    if (q > hi)
        return hi;
    return static_cast<std::int64_t> (q);
}

void integerReference (DivOp op, const void* a, const void* b, std::size_t i, std::int32_t sf, std::uint32_t c, void* out, bool& zero)
{
    using I16 = std::int16_t;
    constexpr std::int64_t i16lo = -32768, i16hi = 32767;
    const auto complexParts = [&] (cantorel_prim::Int128 nr, cantorel_prim::Int128 ni, cantorel_prim::Int128 dr, cantorel_prim::Int128 di) {
        const cantorel_prim::Int128 m = dr * dr + di * di;
        if (m == 0)
        {
            zero = true;
            put<I16> (out, 0, 0);
            put<I16> (out, 1, 0);
            return;
        }
        put<I16> (out, 0, static_cast<I16> (exactScaledQuotient (nr * dr + ni * di, m, sf, i16lo, i16hi)));
        put<I16> (out, 1, static_cast<I16> (exactScaledQuotient (ni * dr - nr * di, m, sf, i16lo, i16hi)));
    };
    switch (op)
    {
        case DivOp::Int16:
            put<I16> (out, 0, static_cast<I16> (scaled (get<I16> (b, i), get<I16> (a, i), sf, i16lo, i16hi, zero)));
            break;
        case DivOp::ComplexInt16:
            complexParts (get<I16> (b, 2 * i), get<I16> (b, 2 * i + 1), get<I16> (a, 2 * i), get<I16> (a, 2 * i + 1));
            break;
        case DivOp::Int32ByInt16:
            put<I16> (out, 0, static_cast<I16> (scaled (get<std::int32_t> (b, i), get<I16> (a, i), sf, i16lo, i16hi, zero)));
            break;
        case DivOp::Int32:
            put<std::int32_t> (out, 0, static_cast<std::int32_t> (scaled (get<std::int32_t> (b, i), get<std::int32_t> (a, i), sf, INT32_MIN, INT32_MAX, zero)));
            break;
        case DivOp::Uint8:
            put<std::uint8_t> (out, 0, static_cast<std::uint8_t> (scaled (get<std::uint8_t> (b, i), get<std::uint8_t> (a, i), sf, 0, 255, zero)));
            break;
        case DivOp::ByConstantInt16:
            put<I16> (out, 0, static_cast<I16> (scaled (get<I16> (a, i), static_cast<I16> (c), sf, i16lo, i16hi, zero)));
            break;
        case DivOp::ByConstantComplexInt16:
            complexParts (get<I16> (a, 2 * i), get<I16> (a, 2 * i + 1), static_cast<I16> (c & 0xFFFFu), static_cast<I16> (c >> 16));
            break;
        case DivOp::ByConstantUint8:
            put<std::uint8_t> (out, 0, static_cast<std::uint8_t> (scaled (get<std::uint8_t> (a, i), static_cast<std::uint8_t> (c), sf, 0, 255, zero)));
            break;
        case DivOp::ConstantByUint16:
        {
            const std::uint16_t d = get<std::uint16_t> (a, i);
            if (d == 0)
            {
                zero = true;
                put<std::uint16_t> (out, 0, 65535);
            }
            else
                put<std::uint16_t> (out, 0, static_cast<std::uint16_t> (exactScaledQuotient (static_cast<std::uint16_t> (c), d, 0, 0, 65535)));
            break;
        }
        default:
            break;
    }
}

std::string checkFloatElement (DivOp op, const void* a, const void* b, std::size_t i, std::uint32_t c, const void* got, bool& zero)
{
    switch (op)
    {
        case DivOp::ConstantByFloat:
        {
            float cf;
            std::memcpy (&cf, &c, sizeof cf);
            const float d = get<float> (a, i), q = get<float> (got, 0);
            if (d == 0.0f)
            {
                zero = true;
                const float want = (std::isnan (cf) || cf == 0.0f) ? std::numeric_limits<float>::quiet_NaN() : cf > 0 ? INFINITY : -INFINITY;
                return sameValue (q, want) ? "" : describe (i, q, want, 0);
            }
            const float exact = cf / d;
            if (! std::isfinite (exact) || exact == 0.0f)
                return sameValue (q, exact) ? "" : describe (i, q, exact, 0);
            const double want = static_cast<double> (cf) / d;
            const double bound = kConstantByFloatRelBound * std::fabs (want);
            return std::fabs (q - want) <= bound ? "" : describe (i, q, want, bound);
        }
        case DivOp::Double:
        {
            const double d = get<double> (a, i), n = get<double> (b, i), q = get<double> (got, 0);
            if (d == 0.0)
            {
                zero = true;
                const double want = (std::isnan (n) || n == 0.0) ? std::numeric_limits<double>::quiet_NaN() : n > 0 ? INFINITY : -INFINITY;
                return sameValue (q, want) ? "" : describe (i, q, want, 0);
            }
            const double want = n / d;
            if (! std::isfinite (want) || want == 0.0)
                return sameValue (q, want) ? "" : describe (i, q, want, 0);
            const double bound = kDoubleRelBound * std::fabs (want) + kDoubleSnapUlps * ulpOf (want);
            return std::fabs (q - want) <= bound ? "" : describe (i, q, want, bound);
        }
        case DivOp::ComplexFloat:
        case DivOp::ComplexDouble:
        {
            const bool isF = op == DivOp::ComplexFloat;
            long double dr, di, nr, ni, qr, qi;
            if (isF)
            {
                dr = get<float> (a, 2 * i); di = get<float> (a, 2 * i + 1);
                nr = get<float> (b, 2 * i); ni = get<float> (b, 2 * i + 1);
                qr = get<float> (got, 0); qi = get<float> (got, 1);
            }
            else
            {
                dr = get<double> (a, 2 * i); di = get<double> (a, 2 * i + 1);
                nr = get<double> (b, 2 * i); ni = get<double> (b, 2 * i + 1);
                qr = get<double> (got, 0); qi = get<double> (got, 1);
            }
            if (dr == 0 && di == 0)
            {
                zero = true;
                return std::isnan (qr) && std::isnan (qi) ? "" : describe (i, static_cast<double> (qr), NAN, 0);
            }
            // Scaled so that neither the squares nor the products leave long double's range.
            const int k = std::ilogb (std::fmax (std::fabs (static_cast<double> (dr)), std::fabs (static_cast<double> (di))));
            const long double sdr = std::scalbn (dr, -k), sdi = std::scalbn (di, -k);
            const long double m = sdr * sdr + sdi * sdi;
            const long double wr = std::scalbn ((nr * sdr + ni * sdi) / m, -k);
            const long double wi = std::scalbn ((ni * sdr - nr * sdi) / m, -k);
            const long double size = std::sqrt (nr * nr + ni * ni) / std::sqrt (dr * dr + di * di);
            const long double bound = (isF ? kComplexFloatBound : kComplexDoubleBound) * size
                                      + (isF ? std::numeric_limits<float>::denorm_min() : std::numeric_limits<double>::denorm_min());
            if (std::fabs (qr - wr) <= bound && std::fabs (qi - wi) <= bound)
                return "";
            std::ostringstream s;
            s.precision (17);
            s << "element " << i << ": got (" << static_cast<double> (qr) << ", " << static_cast<double> (qi) << "), want (" << static_cast<double> (wr)
              << ", " << static_cast<double> (wi) << ") within " << static_cast<double> (bound);
            return s.str();
        }
        default:
            return "not a float kernel";
    }
}

} // namespace primtest
