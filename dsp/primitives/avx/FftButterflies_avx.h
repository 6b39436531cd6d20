// Butterflies and passes on split blocks of 8 points (8 real parts, then 8 imaginary parts),
// shared by the radix kernels and the column passes of the large orders. Bare inline code for
// files built with this level's flags only.
#pragma once

#include "dsp/primitives/avx/VectorHelpers_avx.h"

#include <cstddef>
#include <immintrin.h>

namespace cantorel_avx
{
namespace fft
{
using Cv = SplitComplex8;

inline Cv add (Cv a, Cv b) { return { _mm256_add_ps (a.re, b.re), _mm256_add_ps (a.im, b.im) }; }
inline Cv sub (Cv a, Cv b) { return { _mm256_sub_ps (a.re, b.re), _mm256_sub_ps (a.im, b.im) }; }

// a - i*b (forward) or a + i*b (inverse), and the other sign.
template <bool Inverse>
inline Cv subTimesI (Cv a, Cv b)
{
    if (Inverse)
        return { _mm256_sub_ps (a.re, b.im), _mm256_add_ps (a.im, b.re) };
    return { _mm256_add_ps (a.re, b.im), _mm256_sub_ps (a.im, b.re) };
}

template <bool Inverse>
inline Cv addTimesI (Cv a, Cv b)
{
    return subTimesI<! Inverse> (a, b);
}

// Multiplication by the table pair (c, s) = e^(-i theta), or by its conjugate.
template <bool Inverse>
inline Cv twiddle (Cv x, __m256 c, __m256 s)
{
    if (Inverse)
        return { _mm256_add_ps (_mm256_mul_ps (c, x.re), _mm256_mul_ps (s, x.im)),
                 _mm256_sub_ps (_mm256_mul_ps (c, x.im), _mm256_mul_ps (s, x.re)) };
    return { _mm256_sub_ps (_mm256_mul_ps (c, x.re), _mm256_mul_ps (s, x.im)),
             _mm256_add_ps (_mm256_mul_ps (c, x.im), _mm256_mul_ps (s, x.re)) };
}

// Radix-4 butterfly on inputs that hold sub-transforms 0, 2, 1, 3 (already twiddled).
template <bool Inverse>
inline void butterfly4 (Cv u0, Cv u1, Cv u2, Cv u3, Cv& o0, Cv& o1, Cv& o2, Cv& o3)
{
    const Cv s01 = add (u0, u1), d01 = sub (u0, u1);
    const Cv s23 = add (u2, u3), d23 = sub (u2, u3);
    o0 = add (s01, s23);
    o2 = sub (s01, s23);
    o1 = subTimesI<Inverse> (d01, d23);
    o3 = addTimesI<Inverse> (d01, d23);
}

inline Cv loadSplit (const float* p) { return { _mm256_load_ps (p), _mm256_load_ps (p + 8) }; }
inline void storeSplit (float* p, Cv v)
{
    _mm256_store_ps (p, v.re);
    _mm256_store_ps (p + 8, v.im);
}

inline void storeSplitUnaligned (float* p, Cv v)
{
    _mm256_storeu_ps (p, v.re);
    _mm256_storeu_ps (p + 8, v.im);
}

// Where a pass writes its results: back into W as split blocks, or to the destination
// (interleaved, split blocks, or a pair of real and imaginary arrays).
enum class Output
{
    splitInW,
    interleaved,
    split,
    arrays,
};

struct ArrayPair
{
    float* re;
    float* im;
};

template <Output Mode, class Dst>
inline void put (float* W, Dst out, std::size_t pos, Cv v)
{
    if constexpr (Mode == Output::splitInW)
        storeSplit (W + 2 * pos, v);
    else if constexpr (Mode == Output::interleaved)
        storeInterleaved8 (out + 2 * pos, v);
    else if constexpr (Mode == Output::split)
        storeSplitUnaligned (out + 2 * pos, v);
    else
    {
        _mm256_storeu_ps (out.re + pos, v.re);
        _mm256_storeu_ps (out.im + pos, v.im);
    }
}

// Radix-4 pass combining sub-transforms of b points (b a multiple of 8) over W[0, points).
template <bool Inverse, Output Mode, class Dst = float*>
inline void radix4Pass (float* W, Dst out, std::size_t points, std::size_t b, const float* tw)
{
    for (std::size_t base = 0; base < points; base += 4 * b)
    {
        const float* t = tw;
        for (std::size_t k = base; k < base + b; k += 8, t += 48)
        {
            const Cv u0 = loadSplit (W + 2 * k);
            const Cv u1 = twiddle<Inverse> (loadSplit (W + 2 * (k + b)), _mm256_load_ps (t + 16), _mm256_load_ps (t + 24));
            const Cv u2 = twiddle<Inverse> (loadSplit (W + 2 * (k + 2 * b)), _mm256_load_ps (t), _mm256_load_ps (t + 8));
            const Cv u3 = twiddle<Inverse> (loadSplit (W + 2 * (k + 3 * b)), _mm256_load_ps (t + 32), _mm256_load_ps (t + 40));
            Cv o0, o1, o2, o3;
            butterfly4<Inverse> (u0, u1, u2, u3, o0, o1, o2, o3);
            put<Mode> (W, out, k, o0);
            put<Mode> (W, out, k + b, o1);
            put<Mode> (W, out, k + 2 * b, o2);
            put<Mode> (W, out, k + 3 * b, o3);
        }
    }
}

// Rotations of x + iy by e^(-i pi/4) and e^(-3i pi/4) (inverse: e^(+i pi/4), e^(+3i pi/4)).
// ProductFirst: both parts are multiplied by +-sqrt(1/2), then summed and differenced, with
// sqrt(1/2) one above its nearest float (the radix kernels). SumFirst: summed and differenced
// first, then one product with the nearest float (the column passes of the large orders).
struct ProductFirst
{
    static constexpr float kSqrtHalf = 0.7071068286895752f;

    template <bool Inverse>
    static Cv rotate1 (Cv v, __m256 h)
    {
        const __m256 a = _mm256_mul_ps (v.re, h), b = _mm256_mul_ps (v.im, h);
        if (Inverse)
            return { _mm256_sub_ps (a, b), _mm256_add_ps (a, b) };
        return { _mm256_add_ps (a, b), _mm256_sub_ps (b, a) };
    }

    template <bool Inverse>
    static Cv rotate3 (Cv v, __m256 minusH)
    {
        const __m256 a = _mm256_mul_ps (v.re, minusH), b = _mm256_mul_ps (v.im, minusH);
        if (Inverse)
            return { _mm256_add_ps (a, b), _mm256_sub_ps (b, a) };
        return { _mm256_sub_ps (a, b), _mm256_add_ps (a, b) };
    }
};

struct SumFirst
{
    static constexpr float kSqrtHalf = 0.7071067690849304f;

    template <bool Inverse>
    static Cv rotate1 (Cv v, __m256 h)
    {
        const __m256 sum = _mm256_add_ps (v.re, v.im);
        if (Inverse)
            return { _mm256_mul_ps (_mm256_sub_ps (v.re, v.im), h), _mm256_mul_ps (sum, h) };
        return { _mm256_mul_ps (sum, h), _mm256_mul_ps (_mm256_sub_ps (v.im, v.re), h) };
    }

    template <bool Inverse>
    static Cv rotate3 (Cv v, __m256 minusH)
    {
        const __m256 sum = _mm256_add_ps (v.re, v.im);
        if (Inverse)
            return { _mm256_mul_ps (sum, minusH), _mm256_mul_ps (_mm256_sub_ps (v.im, v.re), minusH) };
        return { _mm256_mul_ps (_mm256_sub_ps (v.re, v.im), minusH), _mm256_mul_ps (sum, minusH) };
    }
};

// -i (forward) or +i (inverse) times v: an exchange with one sign flipped.
template <bool Inverse>
inline Cv rotate2 (Cv v)
{
    const __m256 signBit = _mm256_set1_ps (-0.0f);
    if (Inverse)
        return { _mm256_xor_ps (v.im, signBit), v.re };
    return { v.im, _mm256_xor_ps (v.re, signBit) };
}

// Radix-8 pass: position p holds sub-transform rev3(p) and takes the twiddle of that factor.
template <bool Inverse, Output Mode, typename Rotation = ProductFirst, class Dst = float*>
inline void radix8Pass (float* W, Dst out, std::size_t points, std::size_t b, const float* tw)
{
    const __m256 h = _mm256_set1_ps (Rotation::kSqrtHalf), minusH = _mm256_set1_ps (-Rotation::kSqrtHalf);
    static constexpr int kFactor[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
    for (std::size_t base = 0; base < points; base += 8 * b)
    {
        const float* t = tw;
        for (std::size_t k = base; k < base + b; k += 8, t += 112)
        {
            Cv v[8];
            v[0] = loadSplit (W + 2 * k);
            for (int p = 1; p < 8; ++p)
            {
                const float* f = t + 16 * (kFactor[p] - 1);
                v[p] = twiddle<Inverse> (loadSplit (W + 2 * (k + static_cast<std::size_t> (p) * b)),
                                         _mm256_load_ps (f), _mm256_load_ps (f + 8));
            }
            Cv e[4], o[4];
            butterfly4<Inverse> (v[0], v[1], v[2], v[3], e[0], e[1], e[2], e[3]);
            butterfly4<Inverse> (v[4], v[5], v[6], v[7], o[0], o[1], o[2], o[3]);
            o[1] = Rotation::template rotate1<Inverse> (o[1], h);
            o[2] = rotate2<Inverse> (o[2]);
            o[3] = Rotation::template rotate3<Inverse> (o[3], minusH);
            for (std::size_t j = 0; j < 4; ++j)
            {
                put<Mode> (W, out, k + j * b, add (e[j], o[j]));
                put<Mode> (W, out, k + (j + 4) * b, sub (e[j], o[j]));
            }
        }
    }
}

} // namespace fft
} // namespace cantorel_avx
