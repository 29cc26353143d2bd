#include "inworld/timeline.h"

#include "base/error.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <utility>

namespace vantelle {
namespace {

// `seconds` as a person writes it: 12.5, 3600, 1e+09.
std::string seconds_text(double seconds)
{
    std::ostringstream text;
    text << seconds;
    return text.str();
}

class TimelineBuilder {
public:
    explicit TimelineBuilder(double seconds) : seconds_(seconds) {}

    bool ended(double time) const { return time >= seconds_; }

    void show(double time, const std::string& texture_name, int frame, const UvWindow& window)
    {
        if (ended(time))
            return;
        if (!entries_.empty() && entries_.back().texture_name == texture_name &&
            entries_.back().frame == frame)
            return;
        if (entries_.size() == MAX_TIMELINE_ENTRIES)
            throw Error("The face changes more than " + std::to_string(MAX_TIMELINE_ENTRIES) +
                        " times in " + seconds_text(seconds_) + " seconds; play a shorter span.");
        entries_.push_back({time, texture_name, frame, window});
    }

    // Plays `anim` from `start` until `stop` (exclusive) or the end of the timeline.
    void play(const std::string& texture_name, const TextureAnim& anim, double start, double stop)
    {
        const std::vector<int> cycle = anim_cycle(anim);
        const bool loops = anim.mode != AnimMode::OneShot;
        for (long long k = 0;; ++k) {
            // From the start each time, so that long timelines do not gather rounding.
            const double time = start + static_cast<double>(k) / anim.rate;
            if (time >= stop || ended(time) ||
                (!loops && k >= static_cast<long long>(cycle.size())))
                return;
            const int frame =
                cycle[static_cast<std::size_t>(k % static_cast<long long>(cycle.size()))];
            show(time, texture_name, frame, frame_window(frame, anim.sizex, anim.sizey));
        }
    }

    std::vector<TimelineEntry> take() { return std::move(entries_); }

private:
    double seconds_;
    std::vector<TimelineEntry> entries_;
};

// The program's Manual UV script, step by step: state_entry shows frame 0, then each timer tick
// shows the frame the previous tick stored and stores the next one, so frame 0 shows for two
// periods. One-shot stops its timer on the last frame.
void play_manual_uv(TimelineBuilder& builder, const ScriptedTexture& texture)
{
    const TextureAnim& anim = texture.anim;
    const auto show = [&](double time, int frame) {
        builder.show(time, texture.texture_name, frame,
                     frame_window(frame, anim.sizex, anim.sizey));
    };
    show(0.0, 0);
    int current = 0, direction = 1;
    for (long long tick = 1;; ++tick) {
        const double time = static_cast<double>(tick) / anim.rate;
        if (builder.ended(time))
            return;
        show(time, current);
        if (anim.mode == AnimMode::PingPong && anim.length > 1) {
            current += direction;
            if (current >= anim.length) {
                current = anim.length - 2;
                direction = -1;
            } else if (current < 0) {
                current = 1;
                direction = 1;
            }
        } else if (++current >= anim.length) {
            if (anim.mode == AnimMode::OneShot)
                return;
            current = 0;
        }
    }
}

// The program's Manual UV controller: frame 0 of the first atlas at the start, then each tick
// shows the stored frame and steps to the next, moving to the next atlas after its last frame and
// back to the first after the last atlas. Like the single script, it shows the first frame for two
// periods.
void play_manual_uv_controller(TimelineBuilder& builder,
                               const std::vector<ScriptedTexture>& textures)
{
    const auto show = [&](double time, std::size_t atlas, int frame) {
        const TextureAnim& anim = textures[atlas].anim;
        builder.show(time, textures[atlas].texture_name, frame,
                     frame_window(frame, anim.sizex, anim.sizey));
    };
    show(0.0, 0, 0);
    const double rate = textures.front().anim.rate;
    std::size_t atlas = 0;
    int frame = 0;
    for (long long tick = 1;; ++tick) {
        const double time = static_cast<double>(tick) / rate;
        if (builder.ended(time))
            return;
        show(time, atlas, frame);
        if (++frame >= textures[atlas].anim.length) {
            frame = 0;
            atlas = (atlas + 1) % textures.size();
        }
    }
}

} // namespace

UvWindow frame_window(int frame, int sizex, int sizey)
{
    const int column = frame % sizex, row = frame / sizex;
    return {static_cast<double>(column) / sizex, static_cast<double>(row) / sizey, 1.0 / sizex,
            1.0 / sizey};
}

std::vector<int> anim_cycle(const TextureAnim& anim)
{
    std::vector<int> cycle;
    for (int i = 0; i < anim.length; ++i)
        cycle.push_back(anim.start + i);
    if (anim.mode == AnimMode::PingPong)
        for (int i = anim.length - 2; i > 0; --i)
            cycle.push_back(anim.start + i);
    return cycle;
}

std::vector<TimelineEntry> timeline(const ScriptPlan& plan, double seconds)
{
    if (!(seconds > 0.0) || !std::isfinite(seconds))
        throw Error("The seconds to play must be a positive number.");
    TimelineBuilder builder(seconds);
    const double forever = std::numeric_limits<double>::infinity();
    switch (plan.kind) {
    case ScriptKind::TextureAnim: {
        const ScriptedTexture& texture = plan.textures.front();
        // Before llSetTextureAnim runs, a fresh face shows the whole texture once (repeats 1,
        // offsets 0) for as long as llSetTexture's sleep.
        if (texture.sleep_before_anim > 0.0)
            builder.show(0.0, texture.texture_name, -1, UvWindow{});
        builder.play(texture.texture_name, texture.anim, texture.sleep_before_anim, forever);
        break;
    }
    case ScriptKind::ManualUv: play_manual_uv(builder, plan.textures.front()); break;
    case ScriptKind::ManualUvController: play_manual_uv_controller(builder, plan.textures); break;
    case ScriptKind::Controller: {
        // Each texture plays once until its timer fires, then the next, round and round.
        double start = 0.0;
        for (std::size_t i = 0; !builder.ended(start); i = (i + 1) % plan.textures.size()) {
            const ScriptedTexture& texture = plan.textures[i];
            const double stop = start + texture.duration.value_or(forever);
            builder.play(texture.texture_name, texture.anim, start, stop);
            start = stop;
        }
        break;
    }
    }
    return builder.take();
}

double one_pass_seconds(const ScriptPlan& plan)
{
    const auto steps = [](const TextureAnim& anim) {
        // A one-shot animation stops on its last frame; one period more lets it be seen.
        return anim.mode == AnimMode::OneShot ? anim.length + 1
                                              : static_cast<int>(anim_cycle(anim).size());
    };
    switch (plan.kind) {
    case ScriptKind::TextureAnim: {
        const ScriptedTexture& texture = plan.textures.front();
        return texture.sleep_before_anim + steps(texture.anim) / texture.anim.rate;
    }
    case ScriptKind::Controller: {
        double total = 0.0;
        for (const ScriptedTexture& texture : plan.textures)
            total += texture.duration.value_or(steps(texture.anim) / texture.anim.rate);
        return total;
    }
    // The timer shows the first frame for two periods (see play_manual_uv), and a one-shot
    // script's last frame stays.
    case ScriptKind::ManualUv: {
        const TextureAnim& anim = plan.textures.front().anim;
        return static_cast<double>(anim_cycle(anim).size() + 1) / anim.rate;
    }
    case ScriptKind::ManualUvController: {
        int frames = 0;
        for (const ScriptedTexture& texture : plan.textures)
            frames += texture.anim.length;
        return (frames + 1) / plan.textures.front().anim.rate;
    }
    }
    return 0.0;
}

} // namespace vantelle
