#include "platform/cpu_features.h"

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <immintrin.h>
#include <intrin.h>
#endif

namespace vantelle {
namespace {

bool detect_avx()
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx"); // also checks that the system saves the registers
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
    int info[4] = {};
    __cpuid(info, 1);
    const bool avx = (info[2] & (1 << 28)) != 0;
    const bool xsave_enabled = (info[2] & (1 << 27)) != 0;
    if (!avx || !xsave_enabled)
        return false;
    return (_xgetbv(0) & 0x6) == 0x6; // the system saves the SSE and AVX registers
#else
    return false;
#endif
}

bool detect_avx2()
{
    if (!cpu_has_avx())
        return false;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    return __builtin_cpu_supports("avx2");
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
    int info[4] = {};
    __cpuidex(info, 7, 0);
    return (info[1] & (1 << 5)) != 0;
#else
    return false;
#endif
}

bool detect_avx512()
{
    if (!cpu_has_avx2())
        return false;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    return __builtin_cpu_supports("avx512f"); // also checks that the system saves the registers
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
    int info[4] = {};
    __cpuidex(info, 7, 0);
    const bool avx512f = (info[1] & (1 << 16)) != 0;
    // The system must save the mask and the upper halves of the 512-bit registers too.
    return avx512f && (_xgetbv(0) & 0xe6) == 0xe6;
#else
    return false;
#endif
}

} // namespace

bool cpu_has_avx()
{
    static const bool avx = detect_avx();
    return avx;
}

bool cpu_has_avx2()
{
    static const bool avx2 = detect_avx2();
    return avx2;
}

bool cpu_has_avx512()
{
    static const bool avx512 = detect_avx512();
    return avx512;
}

} // namespace vantelle
