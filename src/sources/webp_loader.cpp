#include "sources/webp_loader.h"

#include "base/constants.h"
#include "base/error.h"
#include "base/path_text.h"
#include "frames/frame_memory.h"
#include "sources/source_file.h"
#include "sources/source_memory.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vantelle {
namespace {

struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};
using AnimDecoderHandle = std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter>;

constexpr std::size_t RIFF_HEADER_BYTES = 12;

std::uint32_t little_endian_32(const std::uint8_t* bytes)
{
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t(bytes[3]) << 24);
}

// Refuses what is not a whole WebP before libwebp sees it, so the message names the cause: the
// demuxer answers "no" alike to a stranger's bytes, a cut file and a damaged one.
void check_container(const std::vector<std::uint8_t>& bytes, const std::string& name)
{
    if (bytes.empty())
        throw Error("Not a WebP file (the file is empty): " + name);
    if (!starts_as_webp(bytes))
        throw Error("Not a WebP file: " + name);
    // The RIFF size counts the bytes after its own field; an odd chunk is padded to even.
    const std::uint64_t declared = std::uint64_t(little_endian_32(bytes.data() + 4)) + 8;
    if (bytes.size() < declared)
        throw Error("The WebP file is truncated: " + name);
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
    if (status == VP8_STATUS_NOT_ENOUGH_DATA)
        throw Error("The WebP file is truncated: " + name);
    if (status != VP8_STATUS_OK)
        throw Error("The WebP file is damaged (its header cannot be read): " + name);
    if (features.width > MAX_SOURCE_SIDE || features.height > MAX_SOURCE_SIDE)
        throw Error("The WebP is " + std::to_string(features.width) + " x " +
                    std::to_string(features.height) + " pixels, larger than the " +
                    std::to_string(MAX_SOURCE_SIDE) + " x " + std::to_string(MAX_SOURCE_SIDE) +
                    " that can be loaded: " + name);
}

// Hands each composed frame to the sink until the file ends or the sink wants no more. Returns how
// many it handed on.
int decode_frames(WebPAnimDecoder* decoder, Size canvas_size, FrameSink& sink,
                  const std::string& name)
{
    Image canvas(canvas_size.width, canvas_size.height);
    int count = 0;
    int shown_until_ms = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        std::uint8_t* pixels = nullptr;
        int timestamp_ms = 0;
        if (!WebPAnimDecoderGetNext(decoder, &pixels, &timestamp_ms))
            throw Error("The WebP file is damaged at frame " + std::to_string(count + 1) + ": " +
                        name);
        std::memcpy(canvas.data(), pixels, canvas.byte_size());
        // A timestamp is when the frame's showing ends. A frame of no duration (and a still
        // WebP, which states none) is shown for 100 ms, as a GIF's frame of no delay is.
        int duration_ms = timestamp_ms - shown_until_ms;
        shown_until_ms = timestamp_ms;
        if (duration_ms <= 0)
            duration_ms = 100;
        // Counted at RGBA, the most a kept picture takes: a WebP's frames have too many colours
        // for a palette more often than a GIF's.
        sink.make_room(canvas_size, canvas.byte_size());
        ++count;
        if (sink.add_picture(canvas, duration_ms) == SinkReply::Stop)
            break;
    }
    return count;
}

} // namespace

bool starts_as_webp(std::span<const std::uint8_t> head)
{
    return head.size() >= RIFF_HEADER_BYTES && std::memcmp(head.data(), "RIFF", 4) == 0 &&
           std::memcmp(head.data() + 8, "WEBP", 4) == 0;
}

void decode_webp(const std::filesystem::path& path, FrameSink& sink)
{
    require_regular_source(path);
    check_source_memory(sink.budget(), path, whole_file_memory_need(path));
    const std::string name = path_to_utf8(path.filename());
    const std::vector<std::uint8_t> bytes = read_source_file(path, name);
    check_container(bytes, name);

    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        throw Error("The WebP decoder library does not match the one the program was built with.");
    // Straight (not premultiplied) alpha, as every other source's frames hold it.
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    const WebPData data{bytes.data(), bytes.size()};
    const AnimDecoderHandle decoder(WebPAnimDecoderNew(&data, &options));
    if (!decoder)
        throw Error("The WebP file is damaged (its frames cannot be read): " + name);
    WebPAnimInfo info;
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info))
        throw Error("The WebP file is damaged (its frames cannot be read): " + name);
    const Size canvas_size{static_cast<int>(info.canvas_width),
                           static_cast<int>(info.canvas_height)};
    if (canvas_size.width <= 0 || canvas_size.height <= 0)
        throw Error("The WebP has an empty picture area: " + name);
    sink.expect(static_cast<int>(info.frame_count));
    const MemoryNeed need =
        canvas_memory_need(canvas_size, info.frame_count, GIF_HELD_BYTES_PER_PIXEL);
    check_frame_pixels(path, "WebP", need);
    if (sink.keeps_pictures())
        check_source_memory(sink.budget(), path, need);
    check_frame_memory(sink.budget(), path, canvas_size, 0);
    int count = 0;
    try {
        count = decode_frames(decoder.get(), canvas_size, sink, name);
    } catch (...) {
        finish_after_failure(sink);
        throw;
    }
    sink.finish();
    if (count == 0)
        throw Error("No frames found.");
}

} // namespace vantelle
