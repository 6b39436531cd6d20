// 128-bit integers for exact integer arithmetic: the compiler's own where it has one (64-bit
// targets), else a two-limb stand-in with the operations the kernels and their checks use
// (the 32-bit x86 build has no __int128).
#pragma once

#include <cstdint>
#include <type_traits>

namespace cantorel_prim
{
#if defined(__SIZEOF_INT128__)
using Int128 = __int128;
using UInt128 = unsigned __int128;
#else
// Holds a 128-bit value as two 64-bit limbs in two's complement. Signed changes only negative(),
// which drives <, the fill of >> and the sign handling in division. Addition, subtraction,
// multiplication, the bitwise operators, << and == give the same bits either way.
template <bool Signed>
class WideInt
{
public:
    constexpr WideInt() = default;
    // Sign-extends a signed source: int -1 gives lo = hi = ~0, while an unsigned 5 gives hi = 0.
    template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
    constexpr WideInt (T v) : lo (static_cast<std::uint64_t> (v)), hi (std::is_signed_v<T> && v < 0 ? ~0ull : 0ull) {}
    // Reinterprets the other signedness bit for bit, so Int128 (-1) becomes the largest UInt128.
    constexpr WideInt (const WideInt<! Signed>& o) : lo (o.low()), hi (o.high()) {}
    static constexpr WideInt fromLimbs (std::uint64_t h, std::uint64_t l) { WideInt r; r.hi = h; r.lo = l; return r; }

    constexpr std::uint64_t low() const { return lo; }
    constexpr std::uint64_t high() const { return hi; }
    template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
    explicit constexpr operator T() const { return static_cast<T> (lo); }
    explicit constexpr operator bool() const { return (lo | hi) != 0; }

    constexpr bool negative() const { return Signed && (hi >> 63) != 0; }

    friend constexpr WideInt operator+ (WideInt a, WideInt b)
    {
        const std::uint64_t l = a.lo + b.lo;
        // The low sum wrapped exactly when it ends below an addend: lo 2^64-1 plus 1 gives l = 0 <
        // a.lo, which carries 1 into hi.
        return fromLimbs (a.hi + b.hi + (l < a.lo ? 1 : 0), l);
    }
    friend constexpr WideInt operator- (WideInt a) { return WideInt (0) - a; }
    // The high limb borrows 1 when the low subtraction wraps, that is when a.lo < b.lo.
    friend constexpr WideInt operator- (WideInt a, WideInt b) { return fromLimbs (a.hi - b.hi - (a.lo < b.lo ? 1 : 0), a.lo - b.lo); }
    friend constexpr WideInt operator* (WideInt a, WideInt b)
    {
        // The low 128 bits of the product, the same for signed and unsigned operands.
        const std::uint64_t a0 = a.lo & 0xFFFFFFFFu, a1 = a.lo >> 32, b0 = b.lo & 0xFFFFFFFFu, b1 = b.lo >> 32;
        const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        // mid adds at most three 32-bit halves, so it stays below 2^34; its bits above 32 carry
        // into h.
        const std::uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
        const std::uint64_t l = (p00 & 0xFFFFFFFFu) | (mid << 32);
        // Only the low 64 bits of the cross-limb products reach the result, and a.hi * b.hi lies
        // wholly above bit 128.
        const std::uint64_t h = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32) + a.hi * b.lo + a.lo * b.hi;
        return fromLimbs (h, l);
    }
    friend constexpr WideInt operator/ (WideInt a, WideInt b) { WideInt q, r; divide (a, b, q, r); return q; }
    friend constexpr WideInt operator% (WideInt a, WideInt b) { WideInt q, r; divide (a, b, q, r); return r; }
    friend constexpr WideInt operator& (WideInt a, WideInt b) { return fromLimbs (a.hi & b.hi, a.lo & b.lo); }
    friend constexpr WideInt operator| (WideInt a, WideInt b) { return fromLimbs (a.hi | b.hi, a.lo | b.lo); }
    friend constexpr WideInt operator<< (WideInt a, int n)
    {
        // Counts of 0 or less leave the value unchanged and counts of 128 or more give 0. The
        // split at 64 avoids shifting a 64-bit limb by 64, which C++ leaves undefined.
        if (n <= 0) return a;
        if (n >= 128) return WideInt (0);
        if (n >= 64) return fromLimbs (a.lo << (n - 64), 0);
        return fromLimbs ((a.hi << n) | (a.lo >> (64 - n)), a.lo << n);
    }
    friend constexpr WideInt operator>> (WideInt a, int n)
    {
        // The fill is all ones only for a negative signed value, which makes the shift arithmetic;
        // otherwise it is logical.
        const std::uint64_t fill = a.negative() ? ~0ull : 0ull;
        if (n <= 0) return a;
        if (n >= 128) return fromLimbs (fill, fill);
        // n == 64 is taken apart because fill << (128 - n) would shift by 64.
        if (n >= 64) return fromLimbs (fill, n == 64 ? a.hi : (a.hi >> (n - 64)) | (fill << (128 - n)));
        return fromLimbs ((a.hi >> n) | (fill << (64 - n)), (a.lo >> n) | (a.hi << (64 - n)));
    }
    friend constexpr bool operator== (WideInt a, WideInt b) { return a.lo == b.lo && a.hi == b.hi; }
    friend constexpr bool operator!= (WideInt a, WideInt b) { return ! (a == b); }
    friend constexpr bool operator< (WideInt a, WideInt b)
    {
        if (a.negative() != b.negative()) return a.negative();
        // With equal signs, comparing the limbs as unsigned orders two's-complement values
        // correctly.
        return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo;
    }
    friend constexpr bool operator> (WideInt a, WideInt b) { return b < a; }
    friend constexpr bool operator<= (WideInt a, WideInt b) { return ! (b < a); }
    friend constexpr bool operator>= (WideInt a, WideInt b) { return ! (a < b); }

    constexpr WideInt& operator+= (WideInt b) { return *this = *this + b; }
    constexpr WideInt& operator-= (WideInt b) { return *this = *this - b; }
    constexpr WideInt& operator*= (WideInt b) { return *this = *this * b; }
    constexpr WideInt& operator/= (WideInt b) { return *this = *this / b; }
    constexpr WideInt& operator%= (WideInt b) { return *this = *this % b; }
    constexpr WideInt& operator<<= (int n) { return *this = *this << n; }
    constexpr WideInt& operator>>= (int n) { return *this = *this >> n; }

private:
    // Truncating division as the built-in types do it: the remainder takes the dividend's sign.
    static constexpr void divide (WideInt a, WideInt b, WideInt& q, WideInt& r)
    {
        const bool negA = a.negative(), negB = b.negative();
        // Works on magnitudes. The most negative signed value negates to itself, and read unsigned
        // that is 2^127, its true magnitude.
        WideInt<false> n (negA ? -a : a), d (negB ? -b : b), quot (0), rem (0);
        // Restoring long division one dividend bit at a time from the top. For example, -7 / 2
        // gives quot 3, rem 1, which then become q = -3, r = -1. A zero divisor sets every
        // quotient bit and leaves rem equal to n.
        for (int bit = 127; bit >= 0; --bit)
        {
            rem = (rem << 1) | WideInt<false> ((bit >= 64 ? n.high() >> (bit - 64) : n.low() >> bit) & 1u);
            if (! (rem < d))
            {
                rem = rem - d;
                quot = quot | (WideInt<false> (1) << bit);
            }
        }
        q = WideInt (quot);
        r = WideInt (rem);
        if (negA != negB) q = -q;
        if (negA) r = -r;
    }

    // Both limbs start at zero, so a default-constructed value is 0.
    std::uint64_t lo = 0, hi = 0;
};

using Int128 = WideInt<true>;
using UInt128 = WideInt<false>;
#endif
} // namespace cantorel_prim
