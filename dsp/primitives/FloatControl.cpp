/*
 * Reads and changes the SSE MXCSR register and the x87 control word, and converts the x87
 * exception, rounding and precision fields to and from a separate abstract bit layout. The set
 * functions return the previous value, so a caller can restore it with the matching load; the
 * update functions write only when the masked bits differ. Two bit-level tests classify doubles
 * without touching any floating-point state.
 */
#include "dsp/primitives/FloatControl.h"

#include <cstring>
#include <xmmintrin.h>

std::uint32_t fpGetMxcsr() { return _mm_getcsr(); }
void fpLoadMxcsr (std::uint32_t value) { _mm_setcsr (value); }

std::uint32_t fpResetMxcsr()
{
    const std::uint32_t previous = _mm_getcsr();
    // 0x1F80 masks all six exceptions, rounds to nearest, and leaves flush-to-zero and
    // denormals-are-zero off.
    _mm_setcsr (0x1F80u);
    return previous;
}

std::uint32_t fpSetMxcsr (std::uint32_t value, std::uint32_t mask)
{
    const std::uint32_t previous = _mm_getcsr();
    // Only the bits in mask take value's bits. Example: previous 0x1F80, value 0x8000 and mask
    // 0x8000 give 0x9F80.
    _mm_setcsr ((previous & ~mask) | (value & mask));
    return previous;
}

void fpSetMxcsrRounding (std::uint32_t mode)
{
    // Bits 13 and 14 hold the rounding mode; all other bits of mode are ignored. Nothing is
    // written when the field already matches.
    constexpr std::uint32_t field = 0x6000u;
    const std::uint32_t current = _mm_getcsr();
    if ((current & field) != (mode & field))
        _mm_setcsr ((current & ~field) | (mode & field));
}

int fpHasDenormalsAreZero()
{
    // FXSAVE needs a 16-byte-aligned 512-byte area. Bytes 28 to 31 of that area hold MXCSR_MASK,
    // whose bit 6 shows denormals-are-zero support; a zero mask is answered with 0.
    alignas (16) unsigned char area[512] = {};
    asm volatile ("fxsave %0" : "=m"(area));
    std::uint32_t mxcsrMask;
    std::memcpy (&mxcsrMask, area + 28, 4);
    return (mxcsrMask != 0 && (mxcsrMask & 0x40u) != 0) ? 1 : 0;
}

std::uint16_t fpGetX87Control()
{
    std::uint16_t cw;
    asm volatile ("fnstcw %0" : "=m"(cw));
    return cw;
}

void fpLoadX87Control (std::uint16_t value)
{
    asm volatile ("fldcw %0" : : "m"(value));
}

std::uint16_t fpSetX87Control (std::uint16_t value, std::uint16_t mask)
{
    const std::uint16_t previous = fpGetX87Control();
    fpLoadX87Control (static_cast<std::uint16_t> ((previous & ~mask) | (value & mask)));
    return previous;
}

void fpUpdateX87Control (std::uint16_t value, std::uint16_t mask)
{
    const std::uint16_t current = fpGetX87Control();
    if ((current & mask) != (value & mask))
        fpLoadX87Control (static_cast<std::uint16_t> ((current & ~mask) | (value & mask)));
}

std::uint16_t fpGetX87Status()
{
    std::uint16_t sw;
    asm volatile ("fnstsw %0" : "=m"(sw));
    return sw;
}

std::uint16_t fpGetAndClearX87Status()
{
    // The status is read before FNCLEX clears the exception flags, so the flags returned are the
    // ones pending before the call.
    const std::uint16_t sw = fpGetX87Status();
    asm volatile ("fnclex");
    return sw;
}

namespace
{
// x87 exception bits (control masks and status flags share positions) and their abstract bits.
struct BitPair
{
    std::uint32_t x87, abstract;
};
// Each of the six exceptions maps to one abstract bit, and the same table serves both directions
// of the conversion.
constexpr BitPair kExceptionBits[] = {
    { 0x01, 0x10 }, { 0x02, 0x80000 }, { 0x04, 0x8 }, { 0x08, 0x4 }, { 0x10, 0x2 }, { 0x20, 0x1 },
};

std::uint32_t exceptionsToAbstract (std::uint32_t x87)
{
    std::uint32_t a = 0;
    for (const auto& p : kExceptionBits)
        if (x87 & p.x87)
            a |= p.abstract;
    return a;
}

// Example: control word 0x037F masks all six exceptions, rounds to nearest and has precision field
// 3. It maps to 0x8001F, which is the six abstract exception bits and nothing else.
std::uint32_t controlToAbstract (std::uint16_t cw)
{
    std::uint32_t a = exceptionsToAbstract (cw);
    // Rounding bits 10 and 11 move down to abstract bits 8 and 9.
    a |= (static_cast<std::uint32_t> (cw) & 0xC00u) >> 2;  // rounding
    switch ((cw >> 8) & 3)
    {
        case 0: a |= 0x20000; break;  // 24-bit
        case 2: a |= 0x10000; break;  // 53-bit
        default: break;               // 64-bit
    }
    if (cw & 0x1000)
        a |= 0x40000;
    return a;
}

std::uint16_t abstractToControl (std::uint32_t a, std::uint16_t reserved)
{
    std::uint32_t cw = reserved;
    for (const auto& p : kExceptionBits)
        if (a & p.abstract)
            cw |= p.x87;
    cw |= (a & 0x300u) << 2;
    const std::uint32_t precision = a & 0x30000u;
    // Abstract precision 0x20000 gives field 0 and 0x10000 gives 2. Both 0 and 0x30000 give 3, so
    // two abstract values map to the 64-bit setting.
    cw |= precision == 0x20000u ? 0u : precision == 0x10000u ? 0x200u : 0x300u;
    if (a & 0x40000u)
        cw |= 0x1000;
    return static_cast<std::uint16_t> (cw);
}
} // namespace

std::uint32_t fpControlX87Abstract (std::uint32_t value, std::uint32_t mask)
{
    const std::uint16_t cw = fpGetX87Control();
    const std::uint32_t current = controlToAbstract (cw);
    const std::uint32_t wanted = (current & ~mask) | (value & mask);
    // Bits outside the fields the encoding covers are kept as they are.
    const std::uint16_t reserved = static_cast<std::uint16_t> (cw & ~0x1F3Fu);
    fpLoadX87Control (abstractToControl (wanted, reserved));
    // Rereads the control word, so the caller learns what the register holds after the load.
    return controlToAbstract (fpGetX87Control());
}

std::uint32_t fpGetX87StatusAbstract() { return exceptionsToAbstract (fpGetX87Status()); }
std::uint32_t fpGetAndClearX87StatusAbstract() { return exceptionsToAbstract (fpGetAndClearX87Status()); }

int fpIsNanDouble (double x)
{
    std::uint64_t b;
    std::memcpy (&b, &x, 8);
    // Returns 1 only for an all-ones exponent with a nonzero fraction; infinities give 0.
    return ((b >> 52) & 0x7FF) == 0x7FF && (b & 0xFFFFFFFFFFFFFull) != 0 ? 1 : 0;
}

int fpIsFiniteDouble (double x)
{
    std::uint64_t b;
    std::memcpy (&b, &x, 8);
    // Only an all-ones exponent (an infinity or a NaN) gives 0; zeros and subnormals count as
    // finite.
    return ((b >> 52) & 0x7FF) != 0x7FF ? 1 : 0;
}
