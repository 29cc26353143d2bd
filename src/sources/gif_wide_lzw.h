#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantelle {

// LZW data whose minimum code size is 9 to 11 bits. giflib refuses anything above 8, yet
// viewers accept it, so the GIF decoder hands such images to this one.
class WideLzwDecoder {
public:
    enum class Status { more, ended, bad_code, bad_colour };

    // Reads the sub-blocks of `bytes` from `data_at` (just past the code size byte).
    WideLzwDecoder(const std::vector<std::uint8_t>& bytes, std::size_t data_at, int min_code_size);

    // Fills `out` with up to `count` pixels; `filled` says how many arrived. Status::more means
    // the data may hold more pixels.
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
