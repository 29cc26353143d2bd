#pragma once

namespace vantelle {

// How long playback shows a frame: its own duration, but never less than 20 ms, so that a GIF
// with near-zero delays still plays at a pace a window can draw.
int playback_delay_ms(int duration_ms);

// The frame after and before `index` among `count` frames, wrapping around at both ends.
int next_preview_index(int index, int count);
int previous_preview_index(int index, int count);

// `index` brought into [0, count), or 0 without frames: a failed load can leave the preview
// position past the end of a shorter frame list.
int clamped_preview_index(int index, int count);

} // namespace vantelle
