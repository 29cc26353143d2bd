/*
 * Decodes LZW codes on demand. read drains pending_ and calls expand_next_code whenever it is
 * empty, which pulls bits through next_code across the sub-blocks. A code's pixels are pushed
 * reversed and popped from the back, so they come out in order. The table state persists between
 * read calls until a clear code.
 */
#include "sources/gif_lzw.h"

namespace vantelle {

LzwDecoder::LzwDecoder(const std::vector<std::uint8_t>& bytes, std::size_t data_at,
                       int min_code_size)
    : bytes_(bytes), at_(data_at), clear_(1 << min_code_size), min_code_size_(min_code_size)
{
    // With min code size 2: clear is 4, end is 5, the first new code is 6 and the width is 3 bits.
    reset();
}

LzwDecoder::Status LzwDecoder::read(std::uint8_t* out, int count, int& filled)
{
    filled = 0;
    while (filled < count) {
        if (!pending_.empty()) {
            out[filled++] = pending_.back();
            pending_.pop_back();
            continue;
        }
        const Status status = expand_next_code();
        if (status != Status::more)
            return status;
    }
    return Status::more;
}

void LzwDecoder::reset()
{
    next_ = clear_ + 2;
    width_ = min_code_size_ + 1;
    previous_ = -1;
}

bool LzwDecoder::next_code(int& code)
{
    while (bit_count_ < width_) {
        if (block_left_ == 0) {
            // A zero length byte ends the sub-blocks, read as the end of the data.
            if (at_ >= bytes_.size() || bytes_[at_] == 0)
                return false;
            block_left_ = bytes_[at_++];
        }
        if (at_ >= bytes_.size())
            return false;
        // Bits pack least significant first, so new bytes go above those left over.
        bits_ |= static_cast<std::uint32_t>(bytes_[at_++]) << bit_count_;
        bit_count_ += 8;
        --block_left_;
    }
    code = static_cast<int>(bits_ & ((1u << width_) - 1));
    bits_ >>= width_;
    bit_count_ -= width_;
    return true;
}

LzwDecoder::Status LzwDecoder::expand_next_code()
{
    int code = 0;
    if (!next_code(code) || code == clear_ + 1)
        return Status::ended;
    if (code == clear_) {
        reset();
        return Status::more;
    }
    if (code > next_ || (code == next_ && previous_ < 0) || (previous_ < 0 && code > clear_))
        return Status::bad_code;
    const int incoming = code;
    // A code naming the string being defined expands as the previous string followed by its own
    // first pixel, pushed first since pending_ is reversed.
    if (code == next_) {
        pending_.push_back(first_);
        code = previous_;
    }
    while (code > clear_) {
        pending_.push_back(suffix_[static_cast<std::size_t>(code)]);
        code = prefix_[static_cast<std::size_t>(code)];
    }
    // Only min code sizes above 8 can reach a literal past 255.
    if (code > 255)
        return Status::bad_colour;
    const auto first = static_cast<std::uint8_t>(code);
    pending_.push_back(first);
    if (previous_ >= 0 && next_ < 4096) {
        prefix_[static_cast<std::size_t>(next_)] = static_cast<std::uint16_t>(previous_);
        suffix_[static_cast<std::size_t>(next_)] = first;
        // Width 3 grows to 4 once next_ reaches 8; at 4096 entries the table stops growing until a
        // clear.
        if (++next_ == (1 << width_) && width_ < 12)
            ++width_;
    }
    first_ = first;
    previous_ = incoming;
    return Status::more;
}

} // namespace vantelle
