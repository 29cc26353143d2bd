#include "sources/gif_regular_lzw.h"

#include <algorithm>
#include <cstring>

namespace vantelle {
namespace {

constexpr int MAX_CODE_BITS = 12;
constexpr int TABLE_SIZE = 1 << MAX_CODE_BITS;

// Copies `length` pixels from out[from] to out[to], from < to. The two overlap only for a code
// that names the string being defined, whose pixels then repeat with the period to - from.
void copy_earlier(std::uint8_t* out, std::size_t from, std::size_t to, std::size_t length)
{
    if (from + length <= to) {
        std::memcpy(out + to, out + from, length);
        return;
    }
    for (std::size_t i = 0; i < length; ++i)
        out[to + i] = out[from + i];
}

} // namespace

bool RegularLzwDecoder::decode(const std::vector<std::uint8_t>& bytes, std::size_t at,
                               int min_code_size, std::uint8_t* out, std::size_t count)
{
    if (min_code_size < 2 || min_code_size > 8 || count == 0 ||
        count > std::size_t(UINT32_MAX) - TABLE_SIZE)
        return false;
    data_.clear();
    while (at < bytes.size() && bytes[at] != 0) {
        const std::size_t length = bytes[at++];
        if (bytes.size() - at < length)
            return false;
        data_.insert(data_.end(), bytes.begin() + std::ptrdiff_t(at),
                     bytes.begin() + std::ptrdiff_t(at + length));
        at += length;
    }
    const std::size_t available_bits = data_.size() * 8;
    std::size_t bit = 0;

    const int clear = 1 << min_code_size;
    const int end = clear + 1;
    // The code counter and width follow giflib's: the counter moves on every code read, the
    // width grows once it passes the largest code of the current width.
    int running = 0, bits = 0, max_code = 0, next = 0;
    const auto reset = [&] {
        running = clear + 2;
        bits = min_code_size + 1;
        max_code = 1 << bits;
        next = clear + 2;
    };
    reset();
    bool have_previous = false;
    std::size_t previous_start = 0, previous_length = 0;
    std::size_t written = 0;
    while (written < count) {
        if (available_bits - bit < std::size_t(bits))
            return false;
        std::uint32_t window = 0;
        const std::size_t first_byte = bit / 8;
        const std::size_t window_bytes = std::min<std::size_t>(3, data_.size() - first_byte);
        for (std::size_t i = 0; i < window_bytes; ++i)
            window |= std::uint32_t(data_[first_byte + i]) << (8 * i);
        const int code = int((window >> (bit % 8)) & ((1u << bits) - 1));
        bit += std::size_t(bits);
        if (running < TABLE_SIZE + 1 && ++running > max_code && bits < MAX_CODE_BITS) {
            max_code <<= 1;
            ++bits;
        }

        if (code == clear) {
            reset();
            have_previous = false;
            continue;
        }
        if (code == end)
            return false; // ended before the last pixel
        std::size_t length = 1;
        if (code < clear) {
            out[written] = std::uint8_t(code);
        } else if (!have_previous) {
            return false; // a string before any has been read
        } else if (code < next) {
            length = length_[std::size_t(code)];
            copy_earlier(out, start_[std::size_t(code)], written,
                         std::min(length, count - written));
        } else if (code == next) {
            // The string being defined: the previous one and its own first pixel.
            length = previous_length + 1;
            copy_earlier(out, previous_start, written, std::min(length, count - written));
        } else {
            return false; // a code the table does not hold yet
        }
        if (have_previous && next < TABLE_SIZE) {
            // The previous string and this one's first pixel, which follows it in the output.
            start_[std::size_t(next)] = std::uint32_t(previous_start);
            length_[std::size_t(next)] = std::uint32_t(previous_length + 1);
            ++next;
        }
        have_previous = true;
        previous_start = written;
        previous_length = length;
        written += std::min(length, count - written);
    }
    return true;
}

} // namespace vantelle
