#pragma once

#include "base/atomic_write.h"

#include <algorithm>
#include <cerrno>
#include <ios>
#include <streambuf>

namespace vantelle::testing_support {

// While alive, every atomic write takes `room` bytes in all and then finds the disk full: the
// byte writer hands over what still fits, as the system does, and fails the rest with ENOSPC.
class FullDiskAfter {
public:
    explicit FullDiskAfter(std::streamsize room)
    {
        room_left() = room;
        previous_ = exchange_file_byte_writer(&write_what_fits);
    }
    ~FullDiskAfter() { exchange_file_byte_writer(previous_); }
    FullDiskAfter(const FullDiskAfter&) = delete;
    FullDiskAfter& operator=(const FullDiskAfter&) = delete;

private:
    static std::streamsize& room_left()
    {
        static std::streamsize room = 0;
        return room;
    }

    static std::streamsize write_what_fits(std::streambuf& file, const char* data,
                                           std::streamsize size)
    {
        const std::streamsize taken = file.sputn(data, std::min(size, room_left()));
        room_left() -= taken;
        if (taken < size)
            errno = ENOSPC;
        return taken;
    }

    FileByteWriter previous_;
};

} // namespace vantelle::testing_support
