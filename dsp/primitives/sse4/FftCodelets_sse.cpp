// Codelets of both SSE levels: transforms of 1 to 32 points with every loop unrolled at compile
// time and every twiddle one of the float constants cos(2 pi j / 32). Compiled with the
// SSE2/SSE3 flags, so the one body serves both levels' names and both give the same bits.
//
// Every member reads all its inputs before it writes an output, so src may be dst.
#include "dsp/primitives/sse4/FftCodelets_sse.h"

#include <immintrin.h>

namespace cantorel_sse_codelets
{
namespace
{
// cos(2 pi j / 32) for j = 0 to 8, rounded to float.
constexpr float kCos32[9] = { 1.0f,        0.98078525f, 0.9238795f,  0.8314696f, 0.70710677f,
                              0.55557024f, 0.38268343f, 0.19509032f, 0.0f };

// cos and sin of 2 pi j / 32, j = 0 to 31, by quarter-turn symmetry.
constexpr void unit32 (int j, float& c, float& s)
{
    // Quarter q picks the symmetry and r the step within it; the other function is read from the
    // mirrored entry 8 - r. Example j = 10: q = 1, r = 2, so c = -kCos32[6] = -0.38268343 and s =
    // kCos32[2] = 0.9238795, the cosine and sine of 112.5 degrees.
    const int q = j / 8, r = j % 8;
    switch (q)
    {
        case 0: c = kCos32[r]; s = kCos32[8 - r]; break;
        case 1: c = -kCos32[8 - r]; s = kCos32[r]; break;
        case 2: c = -kCos32[r]; s = -kCos32[8 - r]; break;
        // Quarter 3, j = 24 to 31, lands here: the cosine is the sine of the step r and the sine
        // is minus its cosine.
        default: c = kCos32[8 - r]; s = -kCos32[r]; break;
    }
}

// Reverses the low bits of v: reverse (6, 3) takes 110 to 011 = 3 and reverse (1, 3) = 4; with
// bits = 0 the result is 0, so a 1-point transform maps its point to itself.
constexpr int reverse (int v, int bits)
{
    int r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((v >> b) & 1) << (bits - 1 - b);
    return r;
}

// Radix-2 decimation in time over 2^K points held in re/im, natural order in and out. With
// ScaleFirst the sums and differences of the first stage are multiplied by scale.
template <int K, bool Inverse, bool ScaleFirst>
inline void transform (float* re, float* im, float scale)
{
    // 32 / len is a whole step count only while len is at most 32, so K must be at most 5; the
    // callers below use this path for 1 to 8 points.
    constexpr int n = 1 << K;
    float r[n], i[n];
#pragma GCC unroll 32
    // Scatter to bit-reversed positions: for n = 8, input 1 goes to r[4] and input 3 to r[6], so
    // the first stage pairs inputs n / 2 apart and the last stage leaves natural order.
    for (int k = 0; k < n; ++k)
    {
        r[reverse (k, K)] = re[k];
        i[reverse (k, K)] = im[k];
    }
    // A single point runs no stage, since len starts at 2 > n, so the first-stage scaling is
    // applied here instead and the result is the input times scale.
    if (K == 0 && ScaleFirst)
    {
        r[0] *= scale;
        i[0] *= scale;
    }
#pragma GCC unroll 8
    // Each stage merges pairs of len / 2-point transforms into len-point ones: log2 n stages in
    // all, none when n is 1.
    for (int len = 2; len <= n; len *= 2)
    {
#pragma GCC unroll 16
        for (int start = 0; start < n; start += len)
        {
#pragma GCC unroll 16
            // t runs over the first half of a block; b is its partner len / 2 further on.
            for (int t = 0; t < len / 2; ++t)
            {
                const int a = start + t, b = a + len / 2;
                float tr = r[b], ti = i[b];
                // t = 0 has twiddle 1, so the partner is used as it stands.
                if (t != 0)
                {
                    float c = 0, s = 0;
                    // t * (32 / len) gives the angle 2 pi t / len in steps of 2 pi / 32: len = 8
                    // and t = 3 give 12, the angle 3 pi / 4.
                    unit32 (t * (32 / len), c, s);
                    // Multiply by e^(-i theta), or e^(+i theta) for the inverse.
                    if (Inverse)
                    {
                        // (re + i im)(c + i s) = re c - im s + i (im c + re s).
                        tr = r[b] * c - i[b] * s;
                        ti = i[b] * c + r[b] * s;
                    }
                    else
                    {
                        // (re + i im)(c - i s) = re c + im s + i (im c - re s).
                        tr = r[b] * c + i[b] * s;
                        ti = i[b] * c - r[b] * s;
                    }
                }
                // Both butterfly results are formed from the old r[a] before either slot is
                // written.
                float ar = r[a] + tr, ai = i[a] + ti, br = r[a] - tr, bi = i[a] - ti;
                // Every later stage is linear, so scaling the first stage's outputs leaves the
                // final outputs equal to the transform times scale, up to rounding.
                if (ScaleFirst && len == 2)
                {
                    ar *= scale;
                    ai *= scale;
                    br *= scale;
                    bi *= scale;
                }
                r[a] = ar;
                i[a] = ai;
                r[b] = br;
                i[b] = bi;
            }
        }
    }
#pragma GCC unroll 32
    // re and im are written only here, after every input was read, which lets a caller pass the
    // same arrays in and out.
    for (int k = 0; k < n; ++k)
    {
        re[k] = r[k];
        im[k] = i[k];
    }
}

// ---- four-wide form for 16 and 32 points ------------------------------------------------
// N = 4M points as four rows of M (x[b + M a]): a 4-point DFT down the rows, the factors
// W_N^(b c), a transpose, and M-point DFTs across, which leave X[c + 4 k'] in lane c of vector
// k': the outputs come out in natural order, four to a vector.

struct V
{
    // Four complex values in planar form: lane l of re and lane l of im are one value, so each
    // operation below runs four independent transforms at once.
    __m128 re, im;
};

inline V add (V a, V b) { return { _mm_add_ps (a.re, b.re), _mm_add_ps (a.im, b.im) }; }
inline V sub (V a, V b) { return { _mm_sub_ps (a.re, b.re), _mm_sub_ps (a.im, b.im) }; }

// a times -i (forward) or +i (inverse).
template <bool Inverse>
inline V quarter (V a)
{
    // (x + i y)(+i) = -y + i x for the inverse; (x + i y)(-i) = y - i x for the forward.
    if (Inverse)
        return { _mm_sub_ps (_mm_setzero_ps(), a.im), a.re };
    return { a.im, _mm_sub_ps (_mm_setzero_ps(), a.re) };
}

template <bool Inverse>
inline void dft4 (const V* u, V* out)
{
    // Radix-4 butterfly per lane: forward X1 = u0 - i u1 - u2 + i u3 comes out as t1 + t3, and X3
    // as t1 - t3. All four t are formed before out is written.
    const V t0 = add (u[0], u[2]), t1 = sub (u[0], u[2]), t2 = add (u[1], u[3]), t3 = quarter<Inverse> (sub (u[1], u[3]));
    out[0] = add (t0, t2);
    out[1] = add (t1, t3);
    out[2] = sub (t0, t2);
    out[3] = sub (t1, t3);
}

template <bool Inverse>
inline void dft8 (const V* u, V* out)
{
    // Radix-2 split per lane: the even and odd inputs go through dft4, then out[k] and out[k + 4]
    // are e[k] plus or minus W8^k o[k].
    const V even[4] = { u[0], u[2], u[4], u[6] }, odd[4] = { u[1], u[3], u[5], u[7] };
    V e[4], o[4];
    dft4<Inverse> (even, e);
    dft4<Inverse> (odd, o);
    // h = cos(pi / 4) = 0.70710677. The forward W8^1 is h (1 - i) and W8^3 is h (-1 - i), so each
    // product needs one sum or difference and one multiply per part.
    const __m128 h = _mm_set1_ps (kCos32[4]);
    const __m128 sum1 = _mm_add_ps (o[1].re, o[1].im), sum3 = _mm_add_ps (o[3].re, o[3].im);
    V w1, w3;
    if (Inverse)
    {
        // (x + i y) h (1 + i) = h (x - y) + i h (x + y), and (x + i y) h (-1 + i) = -h (x + y) + i
        // h (x - y).
        w1 = { _mm_mul_ps (_mm_sub_ps (o[1].re, o[1].im), h), _mm_mul_ps (sum1, h) };
        w3 = { _mm_mul_ps (_mm_sub_ps (_mm_setzero_ps(), sum3), h), _mm_mul_ps (_mm_sub_ps (o[3].re, o[3].im), h) };
    }
    else
    {
        // (x + i y) h (1 - i) = h (x + y) + i h (y - x), and (x + i y) h (-1 - i) = h (y - x) - i
        // h (x + y).
        w1 = { _mm_mul_ps (sum1, h), _mm_mul_ps (_mm_sub_ps (o[1].im, o[1].re), h) };
        w3 = { _mm_mul_ps (_mm_sub_ps (o[3].im, o[3].re), h), _mm_mul_ps (_mm_sub_ps (_mm_setzero_ps(), sum3), h) };
    }
    // W8^2 is -i forward and +i inverse, the quarter turn.
    const V w2 = quarter<Inverse> (o[2]);
    out[0] = add (e[0], o[0]);
    out[4] = sub (e[0], o[0]);
    out[1] = add (e[1], w1);
    out[5] = sub (e[1], w1);
    out[2] = add (e[2], w2);
    out[6] = sub (e[2], w2);
    out[3] = add (e[3], w3);
    out[7] = sub (e[3], w3);
}

// The factors W_N^(b c) (conjugated for the inverse) of N = 2^K points, lane l of entry
// [h][c - 1] for b = 4h + l; built at compile time, so they load as constants.
template <int K, bool Inverse>
struct Factors
{
    // K = 4 gives 1 and K = 5 gives 2: the number of four-lane groups of b, which runs from 0 to M
    // - 1 with M = 2^K / 4.
    static constexpr int kHalves = (1 << K) / 16;
    float re[kHalves][3][4] {};
    float im[kHalves][3][4] {};

    constexpr Factors()
    {
        for (int h = 0; h < kHalves; ++h)
            for (int c = 1; c < 4; ++c)
                for (int l = 0; l < 4; ++l)
                {
                    float cs = 0, sn = 0;
                    // The angle of W_N^(b c) in steps of 2 pi / 32 is b c (32 / N), and 32 >> K is
                    // 32 / N. Example K = 5, h = 1, l = 3, c = 3: b = 7, index 21, cs =
                    // -0.55557024 and sn = -0.8314696, stored forward as re -0.55557024, im
                    // +0.8314696.
                    unit32 (((4 * h + l) * c * (32 >> K)) % 32, cs, sn);
                    re[h][c - 1][l] = cs;
                    // The forward direction stores -sin to form e^(-i theta); the inverse keeps
                    // +sin.
                    im[h][c - 1][l] = Inverse ? sn : -sn;
                }
    }
};

template <int K, bool Inverse>
inline V factors (int h, int c)
{
    // A static constexpr table is constant-initialised, one per K and direction, so a call only
    // loads two of its four-float rows.
    alignas (16) static constexpr Factors<K, Inverse> table {};
    // h must be below kHalves and c in 1 to 3; c = 0 has no row because its factor is 1.
    return { _mm_loadu_ps (table.re[h][c - 1]), _mm_loadu_ps (table.im[h][c - 1]) };
}

// Lane-wise complex product (a.re + i a.im)(w.re + i w.im).
inline V multiply (V a, V w)
{
    return { _mm_sub_ps (_mm_mul_ps (a.re, w.re), _mm_mul_ps (a.im, w.im)),
             _mm_add_ps (_mm_mul_ps (a.re, w.im), _mm_mul_ps (a.im, w.re)) };
}

inline void transpose (V* v)
{
    // The re and im blocks are transposed alike, so lane j of v[i] swaps with lane i of v[j] and
    // each value keeps its real and imaginary parts together.
    _MM_TRANSPOSE4_PS (v[0].re, v[1].re, v[2].re, v[3].re);
    _MM_TRANSPOSE4_PS (v[0].im, v[1].im, v[2].im, v[3].im);
}

// 2^K points (K = 4 or 5) in rows[a * M/4 + h] (row a, b = 4h to 4h + 3), natural order out in
// out[k'] (lanes c). With ScaleFirst the outputs of the first 4-point stage are scaled.
template <int K, bool Inverse, bool ScaleFirst>
inline void transformVector (const V* rows, V* out, float scale)
{
    // K = 4 gives n = 16, m = 4, halves = 1; K = 5 gives n = 32, m = 8, halves = 2. Lane l of
    // rows[a * halves + h] is x[b + m a] with b = 4h + l, which is point 4r + l of rows[r], so
    // contiguous loads fill it.
    constexpr int n = 1 << K, m = n / 4, halves = m / 4;
    // z[b] holds column b after its factors, one lane per c; m is at most 8.
    V z[8];
    for (int h = 0; h < halves; ++h)
    {
        // The four rows a = 0 to 3 of the columns b = 4h to 4h + 3, one column per lane.
        const V u[4] = { rows[h], rows[halves + h], rows[2 * halves + h], rows[3 * halves + h] };
        V y[4];
        // Lane l of y[c] becomes the sum over a of x[b + m a] W4^(a c).
        dft4<Inverse> (u, y);
        for (int c = 0; c < 4; ++c)
        {
            // Scaling before the factors and the second DFT still scales the outputs, since both
            // later steps are linear.
            if (ScaleFirst)
            {
                const __m128 f = _mm_set1_ps (scale);
                y[c] = { _mm_mul_ps (y[c].re, f), _mm_mul_ps (y[c].im, f) };
            }
            // Column c = 0 has factor W_N^0 = 1 for every b, so it is not multiplied.
            if (c != 0)
                y[c] = multiply (y[c], factors<K, Inverse> (h, c));
        }
        transpose (y); // y[l] now holds b = 4h + l across the lanes c
        for (int l = 0; l < 4; ++l)
            z[4 * h + l] = y[l];
    }
    // Since W_N^((b + m a)(c + 4k')) = W4^(a c) W_N^(b c) W_m^(b k'), an m-point DFT across b in
    // each lane c yields X[c + 4k'] in out[k'].
    if constexpr (m == 4)
        dft4<Inverse> (z, out);
    else
        dft8<Inverse> (z, out);
}

// Interleaved complex points to planar rows and back.
inline V loadPoints (const float* p)
{
    // a = re0 im0 re1 im1 and b = re2 im2 re3 im3; shuffle 2, 0, 2, 0 takes the even floats, the
    // real parts, and 3, 1, 3, 1 the odd ones.
    const __m128 a = _mm_loadu_ps (p), b = _mm_loadu_ps (p + 4);
    return { _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)), _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)) };
}

inline void storePoints (float* p, V v)
{
    // unpacklo gives re0 im0 re1 im1 and unpackhi gives re2 im2 re3 im3, undoing loadPoints.
    _mm_storeu_ps (p, _mm_unpacklo_ps (v.re, v.im));
    _mm_storeu_ps (p + 4, _mm_unpackhi_ps (v.re, v.im));
}

// The transform of 2^K points held in re/im, natural order in and out: four-wide from 16
// points on, radix 2 below.
template <int K, bool Inverse, bool ScaleFirst>
inline void transformArrays (float* re, float* im, float scale)
{
    constexpr int n = 1 << K;
    // 16 and 32 points use the four-wide form, with rows[r] taking points 4r to 4r + 3 of the
    // planar arrays; 1 to 8 points use the scalar radix-2 transform.
    if constexpr (K >= 4)
    {
        V rows[n / 4 + 1], out[n / 4 + 1];
        for (int r = 0; r < n / 4; ++r)
            rows[r] = { _mm_loadu_ps (re + 4 * r), _mm_loadu_ps (im + 4 * r) };
        transformVector<K, Inverse, ScaleFirst> (rows, out, scale);
        for (int r = 0; r < n / 4; ++r)
        {
            // The stores follow the whole transform, so re and im may be the input arrays.
            _mm_storeu_ps (re + 4 * r, out[r].re);
            _mm_storeu_ps (im + 4 * r, out[r].im);
        }
        return;
    }
    transform<K, Inverse, ScaleFirst> (re, im, scale);
}

// Real signal of 2^K points to its packed spectrum.
template <int K, bool Scaled>
inline void realForward (const float* src, float* dst, float scale)
{
    // Runs a complex transform of the same length with zero imaginary parts. For a real signal X[n
    // - k] is the conjugate of X[k] and bins 0 and n / 2 are real, so bins 0 to n / 2 fill n
    // floats.
    constexpr int n = 1 << K;
    float re[n], im[n];
#pragma GCC unroll 32
    for (int k = 0; k < n; ++k)
    {
        // src is read in full before dst is touched.
        re[k] = src[k];
        im[k] = 0.0f;
    }
    transformArrays<K, false, Scaled> (re, im, scale);
    // Example n = 4, src 1, 2, 3, 4: X[0] = 10, X[2] = -2 and X[1] = -2 + 2i, so dst holds 10, -2,
    // -2, 2.
    dst[0] = re[0];
    // One point has no separate n / 2 bin, so dst holds a single float.
    if (n >= 2)
        dst[1] = re[n / 2];
#pragma GCC unroll 16
    for (int k = 1; k < n / 2; ++k)
    {
        dst[2 * k] = re[k];
        dst[2 * k + 1] = im[k];
    }
}

// Packed spectrum to N times the real signal: the conjugate-symmetric spectrum of 2^K points
// through the inverse transform, whose pairs of mirror bins give the doubled real parts.
template <int K, bool Scaled>
inline void realInverse (const float* src, float* dst, float scale)
{
    constexpr int n = 1 << K;
    float re[n], im[n];
    // Rebuilds the full spectrum and needs n of at least 2, since for n = 1 bin n / 2 is bin 0.
    // For n = 4 and src 10, -2, -2, 2 the bins are 10, -2 + 2i, -2, -2 - 2i, and the inverse gives
    // 4, 8, 12, 16, four times 1, 2, 3, 4.
    re[0] = src[0];
    im[0] = 0.0f;
    re[n / 2] = src[1];
    im[n / 2] = 0.0f;
#pragma GCC unroll 16
    for (int k = 1; k < n / 2; ++k)
    {
        re[k] = src[2 * k];
        im[k] = src[2 * k + 1];
        re[n - k] = src[2 * k];
        im[n - k] = -src[2 * k + 1];
    }
    transformArrays<K, true, Scaled> (re, im, scale);
#pragma GCC unroll 32
    // Only the real parts are kept; for a conjugate-symmetric spectrum the imaginary parts are
    // zero up to rounding.
    for (int k = 0; k < n; ++k)
        dst[k] = re[k];
}

// Complex transform of 2^K interleaved points; the scaled form scales every output.
template <int K, bool Inverse, bool Scaled>
inline void complexTransform (const float* src, float* dst, float scale)
{
    // Unlike the real members, these apply scale once to each output after the transform, not in
    // the first stage. Four interleaved points at a time are read straight from src.
    constexpr int n = 1 << K;
    if constexpr (K >= 4)
    {
        V rows[n / 4], out[n / 4];
        for (int r = 0; r < n / 4; ++r)
            rows[r] = loadPoints (src + 8 * r);
        transformVector<K, Inverse, false> (rows, out, 1.0f);
        const __m128 f = _mm_set1_ps (scale);
        // Every vector was loaded before this first store, so src may equal dst.
        for (int r = 0; r < n / 4; ++r)
            storePoints (dst + 8 * r, Scaled ? V { _mm_mul_ps (out[r].re, f), _mm_mul_ps (out[r].im, f) } : out[r]);
        return;
    }
    // 1 to 8 points are deinterleaved, run through radix 2, then reinterleaved with the optional
    // scale.
    float re[n], im[n];
#pragma GCC unroll 32
    for (int k = 0; k < n; ++k)
    {
        re[k] = src[2 * k];
        im[k] = src[2 * k + 1];
    }
    transform<K, Inverse, false> (re, im, 1.0f);
#pragma GCC unroll 32
    for (int k = 0; k < n; ++k)
    {
        dst[2 * k] = Scaled ? re[k] * scale : re[k];
        dst[2 * k + 1] = Scaled ? im[k] * scale : im[k];
    }
}
} // namespace
} // namespace cantorel_sse_codelets

using namespace cantorel_sse_codelets;

// A 2-point packed spectrum is x0 + x1, x0 - x1, and the same sums taken of it give twice the
// signal, so both halves of each table use this member for real order 1: 3, 1 gives 4, 2, and 4, 2
// gives 6, 2.
void fftRealCodelet1_sse (const float* src, float* dst) { realForward<1, false> (src, dst, 1.0f); }
void fftRealForwardCodelet2_sse (const float* src, float* dst) { realForward<2, false> (src, dst, 1.0f); }
void fftRealInverseCodelet2_sse (const float* src, float* dst) { realInverse<2, false> (src, dst, 1.0f); }
// One real point: dst[0] = src[0] times scale, in both directions.
void fftRealScaledCodelet0_sse (const float* src, float* dst, float scale) { realForward<0, true> (src, dst, scale); }
void fftRealScaledCodelet1_sse (const float* src, float* dst, float scale) { realForward<1, true> (src, dst, scale); }
void fftRealForwardScaledCodelet2_sse (const float* src, float* dst, float scale) { realForward<2, true> (src, dst, scale); }
void fftRealInverseScaledCodelet2_sse (const float* src, float* dst, float scale) { realInverse<2, true> (src, dst, scale); }
// The 2-point complex DFT has twiddle -1 in both directions, so the forward and inverse halves
// share this member and its scaled form.
void fftComplexCodelet1_sse (const float* src, float* dst) { complexTransform<1, false, false> (src, dst, 1.0f); }
void fftComplexScaledCodelet0_sse (const float* src, float* dst, float scale) { complexTransform<0, false, true> (src, dst, scale); }
void fftComplexScaledCodelet1_sse (const float* src, float* dst, float scale) { complexTransform<1, false, true> (src, dst, scale); }

// Expands to level L's 28 members, real orders 3 to 5 and complex orders 2 to 5, and its table.
// Each entry sets its first pointer for an unscaled member and its second for a scaled one, the
// other null. Example: forward slot 15 holds fftComplexForwardCodelet3 and inverse slot 39 its
// inverse twin.
#define FFT_CODELET_LEVEL_DEFINITIONS(L)                                                                                        \
    void fftRealForwardCodelet3_##L (const float* s, float* d) { realForward<3, false> (s, d, 1.0f); }                         \
    void fftRealForwardCodelet4_##L (const float* s, float* d) { realForward<4, false> (s, d, 1.0f); }                         \
    void fftRealForwardCodelet5_##L (const float* s, float* d) { realForward<5, false> (s, d, 1.0f); }                         \
    void fftRealInverseCodelet3_##L (const float* s, float* d) { realInverse<3, false> (s, d, 1.0f); }                         \
    void fftRealInverseCodelet4_##L (const float* s, float* d) { realInverse<4, false> (s, d, 1.0f); }                         \
    void fftRealInverseCodelet5_##L (const float* s, float* d) { realInverse<5, false> (s, d, 1.0f); }                         \
    void fftRealForwardScaledCodelet3_##L (const float* s, float* d, float c) { realForward<3, true> (s, d, c); }              \
    void fftRealForwardScaledCodelet4_##L (const float* s, float* d, float c) { realForward<4, true> (s, d, c); }              \
    void fftRealForwardScaledCodelet5_##L (const float* s, float* d, float c) { realForward<5, true> (s, d, c); }              \
    void fftRealInverseScaledCodelet3_##L (const float* s, float* d, float c) { realInverse<3, true> (s, d, c); }              \
    void fftRealInverseScaledCodelet4_##L (const float* s, float* d, float c) { realInverse<4, true> (s, d, c); }              \
    void fftRealInverseScaledCodelet5_##L (const float* s, float* d, float c) { realInverse<5, true> (s, d, c); }              \
    void fftComplexForwardCodelet2_##L (const float* s, float* d) { complexTransform<2, false, false> (s, d, 1.0f); }          \
    void fftComplexForwardCodelet3_##L (const float* s, float* d) { complexTransform<3, false, false> (s, d, 1.0f); }          \
    void fftComplexForwardCodelet4_##L (const float* s, float* d) { complexTransform<4, false, false> (s, d, 1.0f); }          \
    void fftComplexForwardCodelet5_##L (const float* s, float* d) { complexTransform<5, false, false> (s, d, 1.0f); }          \
    void fftComplexInverseCodelet2_##L (const float* s, float* d) { complexTransform<2, true, false> (s, d, 1.0f); }           \
    void fftComplexInverseCodelet3_##L (const float* s, float* d) { complexTransform<3, true, false> (s, d, 1.0f); }           \
    void fftComplexInverseCodelet4_##L (const float* s, float* d) { complexTransform<4, true, false> (s, d, 1.0f); }           \
    void fftComplexInverseCodelet5_##L (const float* s, float* d) { complexTransform<5, true, false> (s, d, 1.0f); }           \
    void fftComplexForwardScaledCodelet2_##L (const float* s, float* d, float c) { complexTransform<2, false, true> (s, d, c); } \
    void fftComplexForwardScaledCodelet3_##L (const float* s, float* d, float c) { complexTransform<3, false, true> (s, d, c); } \
    void fftComplexForwardScaledCodelet4_##L (const float* s, float* d, float c) { complexTransform<4, false, true> (s, d, c); } \
    void fftComplexForwardScaledCodelet5_##L (const float* s, float* d, float c) { complexTransform<5, false, true> (s, d, c); } \
    void fftComplexInverseScaledCodelet2_##L (const float* s, float* d, float c) { complexTransform<2, true, true> (s, d, c); }  \
    void fftComplexInverseScaledCodelet3_##L (const float* s, float* d, float c) { complexTransform<3, true, true> (s, d, c); }  \
    void fftComplexInverseScaledCodelet4_##L (const float* s, float* d, float c) { complexTransform<4, true, true> (s, d, c); }  \
    void fftComplexInverseScaledCodelet5_##L (const float* s, float* d, float c) { complexTransform<5, true, true> (s, d, c); }  \
                                                                                                                               \
    const FftCodelet fftCodeletTable_##L[2 * kFftCodeletSlots] = {                                                             \
        { fftRealCodelet0, nullptr }, { fftRealCodelet1_sse, nullptr }, { fftRealForwardCodelet2_sse, nullptr },               \
        { fftRealForwardCodelet3_##L, nullptr }, { fftRealForwardCodelet4_##L, nullptr }, { fftRealForwardCodelet5_##L, nullptr }, \
        { nullptr, fftRealScaledCodelet0_sse }, { nullptr, fftRealScaledCodelet1_sse }, { nullptr, fftRealForwardScaledCodelet2_sse }, \
        { nullptr, fftRealForwardScaledCodelet3_##L }, { nullptr, fftRealForwardScaledCodelet4_##L },                          \
        { nullptr, fftRealForwardScaledCodelet5_##L },                                                                         \
        { fftComplexCodelet0, nullptr }, { fftComplexCodelet1_sse, nullptr }, { fftComplexForwardCodelet2_##L, nullptr },      \
        { fftComplexForwardCodelet3_##L, nullptr }, { fftComplexForwardCodelet4_##L, nullptr },                                \
        { fftComplexForwardCodelet5_##L, nullptr },                                                                            \
        { nullptr, fftComplexScaledCodelet0_sse }, { nullptr, fftComplexScaledCodelet1_sse },                                  \
        { nullptr, fftComplexForwardScaledCodelet2_##L }, { nullptr, fftComplexForwardScaledCodelet3_##L },                    \
        { nullptr, fftComplexForwardScaledCodelet4_##L }, { nullptr, fftComplexForwardScaledCodelet5_##L },                    \
                                                                                                                               \
        { fftRealCodelet0, nullptr }, { fftRealCodelet1_sse, nullptr }, { fftRealInverseCodelet2_sse, nullptr },               \
        { fftRealInverseCodelet3_##L, nullptr }, { fftRealInverseCodelet4_##L, nullptr }, { fftRealInverseCodelet5_##L, nullptr }, \
        { nullptr, fftRealScaledCodelet0_sse }, { nullptr, fftRealScaledCodelet1_sse }, { nullptr, fftRealInverseScaledCodelet2_sse }, \
        { nullptr, fftRealInverseScaledCodelet3_##L }, { nullptr, fftRealInverseScaledCodelet4_##L },                          \
        { nullptr, fftRealInverseScaledCodelet5_##L },                                                                         \
        { fftComplexCodelet0, nullptr }, { fftComplexCodelet1_sse, nullptr }, { fftComplexInverseCodelet2_##L, nullptr },      \
        { fftComplexInverseCodelet3_##L, nullptr }, { fftComplexInverseCodelet4_##L, nullptr },                                \
        { fftComplexInverseCodelet5_##L, nullptr },                                                                            \
        { nullptr, fftComplexScaledCodelet0_sse }, { nullptr, fftComplexScaledCodelet1_sse },                                  \
        { nullptr, fftComplexInverseScaledCodelet2_##L }, { nullptr, fftComplexInverseScaledCodelet3_##L },                    \
        { nullptr, fftComplexInverseScaledCodelet4_##L }, { nullptr, fftComplexInverseScaledCodelet5_##L },                    \
    };

// The two expansions give disjoint names; real members up to order 2 and complex members up to
// order 1 are shared by both tables.
FFT_CODELET_LEVEL_DEFINITIONS (sse4)
FFT_CODELET_LEVEL_DEFINITIONS (sse2)
#undef FFT_CODELET_LEVEL_DEFINITIONS
