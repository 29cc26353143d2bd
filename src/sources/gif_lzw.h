#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantelle {

// A GIF image's LZW data, of any minimum code size from 2 to 11 bits, decoded a row at a time
// and telling why it stopped. The GIF decoder gives it what its fast decoder does not take: data
// with codes wider than 8 bits (which viewers accept and giflib refuses), and data that is not
// regular (an early end, a code the table does not hold yet).
class LzwDecoder {
public:
    enum class Status {
        more,       // the data may hold more pixels
        ended,      // an end code, or the data ran out
        bad_code,   // a code past the table: what came before it stands
        bad_colour, // a literal past 255, which no pixel can hold (code sizes above 8)
    };

    // Reads the sub-blocks of `bytes` from `data_at` (just past the code size byte).
    LzwDecoder(const std::vector<std::uint8_t>& bytes, std::size_t data_at, int min_code_size);

    // Fills `out` with up to `count` pixels; `filled` says how many arrived.
    Status read(std::uint8_t* out, int count, int& filled);

private:
    void reset();
    bool next_code(int& code);
    // Pushes the pixels of one code, reversed, onto pending_.
    Status expand_next_code();

    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_;
    const int clear_;
    const int min_code_size_;
    std::size_t block_left_ = 0;
    std::uint32_t bits_ = 0;
    int bit_count_ = 0;
    int next_ = 0;
    int width_ = 0;
    int previous_ = -1;
    std::uint8_t first_ = 0;
    std::array<std::uint16_t, 4096> prefix_{};
    std::array<std::uint8_t, 4096> suffix_{};
    std::vector<std::uint8_t> pending_;
};

} // namespace vantelle
