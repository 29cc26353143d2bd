#pragma once

namespace vantelle {

// Hands memory the program has freed back to the system where the allocator keeps it for
// reuse (glibc keeps freed blocks below its mmap threshold in the heap), so dropping a large
// source shrinks the process. Does nothing where the allocator returns memory by itself.
void return_freed_memory();

} // namespace vantelle
