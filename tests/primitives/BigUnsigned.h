// Unsigned integers of any size and pi to many bits: enough to check tables of the bits of
// 1/(2 pi) and 4/pi against an independent computation.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace primtest
{
// Unsigned integers of any size, little-endian 32-bit limbs: just what the check of the
// 1/(2 pi) windows needs.
using Big = std::vector<std::uint32_t>;

// Removes high zero limbs, so that zero is represented as an empty vector. compareBig and the
// series loop in piScaled both rely on this.
inline void trim (Big& a)
{
    while (! a.empty() && a.back() == 0)
        a.pop_back();
}

// Builds k / 32 + 1 limbs and sets bit k % 32 of the top one; for example, k = 40 gives two limbs,
// the upper one holding 1 << 8.
inline Big powerOfTwo (int k)
{
    Big a (static_cast<std::size_t> (k / 32 + 1), 0);
    a.back() = 1u << (k % 32);
    return a;
}

// Divides from the top limb down. The remainder is always less than d, so (rem << 32) | a[i] fits
// in 64 bits. The quotient is floored and the remainder is discarded; d must be nonzero.
inline Big divSmall (Big a, std::uint32_t d)
{
    std::uint64_t rem = 0;
    for (std::size_t i = a.size(); i-- > 0;)
    {
        const std::uint64_t cur = (rem << 32) | a[i];
        a[i] = static_cast<std::uint32_t> (cur / d);
        rem = cur % d;
    }
    trim (a);
    return a;
}

inline Big addBig (const Big& a, const Big& b)
{
    // One limb is added for a final carry, and it is trimmed away if unused.
    Big r (std::max (a.size(), b.size()) + 1, 0);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < r.size(); ++i)
    {
        const std::uint64_t s = carry + (i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
        r[i] = static_cast<std::uint32_t> (s);
        carry = s >> 32;
    }
    trim (r);
    return r;
}

inline Big subBig (const Big& a, const Big& b)  // a >= b
{
    Big r = a;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < r.size(); ++i)
    {
        // A negative limb difference sets the borrow to 1 and adds 2^32; for example, 0 - 1 stores
        // 0xFFFFFFFF and borrows from the next limb.
        std::int64_t s = static_cast<std::int64_t> (r[i]) - borrow - (i < b.size() ? static_cast<std::int64_t> (b[i]) : 0);
        borrow = s < 0 ? 1 : 0;
        r[i] = static_cast<std::uint32_t> (s + (borrow << 32));
    }
    trim (r);
    return r;
}

inline Big mulBig (const Big& a, const Big& b)
{
    // Schoolbook multiplication. After each row, the leftover carry ripples upward through the
    // higher limbs until it is absorbed.
    Big r (a.size() + b.size() + 1, 0);
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.size(); ++j)
        {
            const std::uint64_t cur = static_cast<std::uint64_t> (a[i]) * b[j] + r[i + j] + carry;
            r[i + j] = static_cast<std::uint32_t> (cur);
            carry = cur >> 32;
        }
        for (std::size_t k = i + b.size(); carry != 0; ++k)
        {
            const std::uint64_t cur = static_cast<std::uint64_t> (r[k]) + carry;
            r[k] = static_cast<std::uint32_t> (cur);
            carry = cur >> 32;
        }
    }
    trim (r);
    return r;
}

// The arguments are taken by value so they can be trimmed without changing the caller's. Limb
// counts are compared first, then limbs from the top; the result is -1, 0 or 1.
inline int compareBig (Big a, Big b)
{
    trim (a);
    trim (b);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

// floor (pi * 2^bits) to within a few units, by Machin's formula pi = 16 atan (1/5) - 4 atan (1/239).
inline Big piScaled (int bits)
{
    // Sums the series for atan (1/x) * 2^bits. The term starts at floor (2^bits / x) and is
    // divided by x² at each step, and each part is term / (2k + 1). Because Big is unsigned, the
    // alternating signs are kept in two separate sums. Every division floors, which is where the
    // error of a few units comes from.
    auto arctanInverse = [bits] (std::uint32_t x) {
        Big sum;
        Big term = divSmall (powerOfTwo (bits), x);
        const std::uint32_t x2 = x * x;
        bool negative = false;
        Big positive, negativeSum;
        // The loop ends once the term truncates to zero, which trim makes an empty vector.
        for (std::uint32_t k = 0; ! term.empty(); ++k)
        {
            const Big part = divSmall (term, 2 * k + 1);
            if (negative)
                negativeSum = addBig (negativeSum, part);
            else
                positive = addBig (positive, part);
            negative = ! negative;
            term = divSmall (term, x2);
        }
        return subBig (positive, negativeSum);
    };
    // The two arctangent sums are combined per Machin's formula, as 16 * a minus 4 * b.
    const Big a = arctanInverse (5), b = arctanInverse (239);
    return subBig (mulBig (a, Big { 16 }), mulBig (b, Big { 4 }));
}
} // namespace primtest
