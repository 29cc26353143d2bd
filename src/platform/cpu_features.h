#pragma once

namespace vantelle {

// Whether the processor and the operating system both support AVX (256-bit float vectors), so
// code built for it may run. Asked once; the answer does not change while the program runs.
bool cpu_has_avx();
// The same for AVX2 (256-bit integer vectors as well).
bool cpu_has_avx2();
// The same for AVX-512's foundation (512-bit float and integer vectors).
bool cpu_has_avx512();

} // namespace vantelle
