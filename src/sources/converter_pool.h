#pragma once

#include "base/idle_pool.h"
#include "sources/video_picture.h"

#include <memory>
#include <string>
#include <utility>

namespace vantelle {

// What one conversion of a kept picture works in: swscale's context, set up for the pictures of
// one source, and the stored-size picture a turned video is converted into before it turns.
struct ConverterSlot {
    explicit ConverterSlot(const std::string& file_name) : converter(file_name) {}
    PictureConverter converter;
    Image unturned;
};

// The conversion state shared by the kept pictures of one decode, which are converted side by
// side on the threads that read them: each conversion borrows a slot, so swscale is set up once
// per slot rather than once per picture. It dies with the last picture.
class ConverterPool {
public:
    using Lease = IdlePool<ConverterSlot>::Lease;

    explicit ConverterPool(std::string file_name) : file_name_(std::move(file_name)) {}

    // An idle slot, or a new one when every slot is lent. Throws std::bad_alloc.
    Lease borrow()
    {
        return slots_.borrow([this] { return std::make_unique<ConverterSlot>(file_name_); });
    }

    // Slots made so far: the most conversions that ran at once.
    std::size_t slots_made() const { return slots_.made(); }

private:
    std::string file_name_;
    IdlePool<ConverterSlot> slots_;
};

} // namespace vantelle
