#pragma once

#include "base/atomic_write.h"

#include <algorithm>
#include <cerrno>
#include <ios>
#include <memory>
#include <streambuf>

namespace vantelle::testing_support {

// A disk with `room` bytes free in all: its writer hands a file what still fits, as the system
// does, and fails the rest with ENOSPC. Copies of the writer share the room.
class FullDiskAfter {
public:
    explicit FullDiskAfter(std::streamsize room) : room_(std::make_shared<std::streamsize>(room)) {}

    FileByteWriter writer() const
    {
        return [room = room_](std::streambuf& file, const char* data, std::streamsize size) {
            const std::streamsize taken = file.sputn(data, std::min(size, *room));
            *room -= taken;
            if (taken < size)
                errno = ENOSPC;
            return taken;
        };
    }

private:
    std::shared_ptr<std::streamsize> room_;
};

} // namespace vantelle::testing_support
