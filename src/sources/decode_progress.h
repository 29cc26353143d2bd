#pragma once

#include <functional>

namespace vantelle {

// Told after every frame a decoder appends: how many the list holds now, and how many the
// source is expected to give (0 when the decoder cannot tell in advance). A long load shows it.
using DecodeProgress = std::function<void(int decoded, int expected)>;

} // namespace vantelle
