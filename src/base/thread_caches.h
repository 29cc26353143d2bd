#pragma once

namespace vantelle {

// Whether a thread may keep objects with destructors in thread_local variables from one call to
// the next. mingw-w64's GCC frees a thread's thread_local storage before it runs the destructors
// of the objects in it (GCC bug 80816), so a worker thread that ends after filling such a cache
// crashes; builds by it make those objects anew for each call instead. A thread_local whose
// declaration is never reached is never constructed, and then has nothing to destroy.
#if defined(__MINGW32__)
inline constexpr bool THREAD_CACHES = false;
#else
inline constexpr bool THREAD_CACHES = true;
#endif

} // namespace vantelle
