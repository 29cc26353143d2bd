#pragma once

namespace vantelle {

// Whether standard error is an interactive terminal (progress bars are drawn only there).
bool stderr_is_terminal();

} // namespace vantelle
