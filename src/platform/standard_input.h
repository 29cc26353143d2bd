#pragma once

#include <filesystem>

namespace vantelle {

// Puts standard input in binary mode, so that what is piped in arrives byte for byte (Windows
// would turn CR LF into LF and stop at the first Ctrl+Z). Does nothing elsewhere.
void set_standard_input_binary();

// Whether standard input is an interactive terminal rather than a pipe or a file.
bool standard_input_is_terminal();

// While an object lives, a signal that ends the process (interrupt, termination, hang-up)
// removes `file` and then its folder, if empty, before the process ends as the signal asks.
// One at a time: a newer object takes over, and any object's end disarms the removal.
class RemovedOnSignal {
public:
    explicit RemovedOnSignal(const std::filesystem::path& file);
    ~RemovedOnSignal();
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;
};

} // namespace vantelle
