// Compiled with the SSE4.2 level's flags: a CRC32 instruction smuggled in through a target
// attribute, which that level must not hold.
#include <nmmintrin.h>
__attribute__ ((target ("sse4.2"))) unsigned probeCrc (unsigned crc, unsigned value)
{
    return _mm_crc32_u32 (crc, value);
}
