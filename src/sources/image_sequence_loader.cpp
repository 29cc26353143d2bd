/*
 * Turns still picture files into the frames of an animation. image_files_in_folder lists the
 * picture files of a folder and sorts them with natural_less, which uses compare_numbers for runs
 * of digits. decode_image_sequence makes two passes. The first reads every header size through
 * picture_size to find the frame size and the total bytes, then checks memory. The second decodes
 * each file with decode_picture, checks it against its header size and hands it to the sink,
 * either whole or wrapped in a CentredPicture. PNG files go through png_io and every other format
 * through the still image decoder.
 */
#include "sources/image_sequence_loader.h"

#include "base/constants.h"
#include "base/error.h"
#include "base/path_text.h"
#include "frames/frame_memory.h"
#include "imaging/image_ops.h"
#include "imaging/png_io.h"
#include "sources/source_memory.h"
#include "sources/still_image_decoder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <system_error>

namespace vantelle {
namespace {

bool is_png_path(const std::filesystem::path& path) { return lower_case_extension(path) == ".png"; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// -1, 0 or 1 as the digit runs `a` and `b` compare as numbers of any length.
int compare_numbers(std::string_view a, std::string_view b)
{
    // Strips leading zeros; a run of only zeros becomes empty, so "000" and "0" count as equal.
    const auto significant = [](std::string_view digits) {
        const std::size_t first = digits.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : digits.substr(first);
    };
    const std::string_view x = significant(a);
    const std::string_view y = significant(b);
    // With leading zeros gone, the longer run is the larger number, so runs of any length compare
    // without conversion: "0012" against "9" becomes "12" against "9", sizes 2 and 1, giving 1.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    // Runs of equal length compare digit by digit, which is numeric order.
    const int order = x.compare(y);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// A picture smaller than its sequence's frames, held at its own size and placed at `offset`
// when the frame's RGBA is made.
class CentredPicture : public HeldPicture {
public:
    // `offset` is where the picture's top-left pixel lands in the frame.
    CentredPicture(Image picture, Size offset) : picture_(std::move(picture)), offset_(offset) {}

    void write_rgba(Image& out) const override
    {
        // Clears the whole frame to transparent first, since only the picture's rows are copied
        // after; `out` must reach at least offset plus picture size in both directions.
        std::memset(out.data(), 0, out.byte_size());
        const std::size_t row_bytes = std::size_t(picture_.width()) * 4;
        for (int y = 0; y < picture_.height(); ++y)
            std::memcpy(out.row(y + offset_.height) + std::size_t(offset_.width) * 4,
                        picture_.row(y), row_bytes);
    }
    // Counts only the picture's own bytes, so a small picture on a large frame is held as small.
    std::size_t held_bytes() const override { return picture_.byte_size(); }
    bool knows_visible_bounds() const override { return true; }
    std::optional<Box> visible_bounds(const Box& region) const override
    {
        // Outside the picture counts as transparent, which the border around it is.
        return alpha_bounds(picture_,
                            {region.left - offset_.width, region.top - offset_.height,
                             region.right - offset_.width, region.bottom - offset_.height});
    }

private:
    Image picture_;
    Size offset_;
};

// Reads only the header size, through the same reader decode_picture will use, and rejects an
// empty or oversized picture before any pixel is decoded.
Size picture_size(const std::filesystem::path& file)
{
    const Size size = is_png_path(file) ? read_png_size(file) : still_image_size(file);
    const std::string name = path_to_utf8(file.filename());
    if (size.width <= 0 || size.height <= 0)
        throw Error("Could not read " + name + ": its header gives no picture size.");
    if (size.width > MAX_SOURCE_SIDE || size.height > MAX_SOURCE_SIDE)
        throw Error("The picture is " + std::to_string(size.width) + " x " +
                    std::to_string(size.height) + " pixels, larger than the " +
                    std::to_string(MAX_SOURCE_SIDE) + " x " + std::to_string(MAX_SOURCE_SIDE) +
                    " that can be loaded: " + name);
    return size;
}

// Dispatches exactly as picture_size does, so the header size and the decoded size come from the
// same format reader.
Image decode_picture(const std::filesystem::path& file)
{
    return is_png_path(file) ? read_png(file) : decode_still_image(file);
}

} // namespace

// Compares the lower-cased last extension against a fixed list; ".gif" is not in it, so GIF files
// in a folder are never taken as frames.
bool is_image_path(const std::filesystem::path& path)
{
    static constexpr std::array<std::string_view, 8> EXTENSIONS = {
        ".png", ".jpg", ".jpeg", ".bmp", ".tif", ".tiff", ".tga", ".jpe"};
    const std::string extension = lower_case_extension(path);
    return std::find(EXTENSIONS.begin(), EXTENSIONS.end(), extension) != EXTENSIONS.end();
}

bool natural_less(std::string_view a, std::string_view b)
{
    // Two cursors, because equal numbers may be written with different lengths ("a01" against
    // "a1").
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            // find_first_not_of gives npos when the digits run to the end, and min turns that into
            // the size.
            const std::size_t a_end = std::min(a.find_first_not_of("0123456789", i), a.size());
            const std::size_t b_end = std::min(b.find_first_not_of("0123456789", j), b.size());
            // Runs that are equal as numbers continue the scan; their zero padding only matters in
            // the final byte comparison.
            if (const int order = compare_numbers(a.substr(i, a_end - i), b.substr(j, b_end - j)))
                return order < 0;
            i = a_end;
            j = b_end;
            continue;
        }
        // Compared as unsigned bytes, so UTF-8 letters (bytes above 127) sort after ASCII.
        if (lower(a[i]) != lower(b[j]))
            return static_cast<unsigned char>(lower(a[i])) <
                   static_cast<unsigned char>(lower(b[j]));
        ++i, ++j;
    }
    // Exactly one name is used up, so it is a prefix of the other.
    if ((i < a.size()) != (j < b.size()))
        return i >= a.size(); // the shorter name, a prefix of the other, first
    // Both names are used up with no difference. Example: "01" against "1": the numbers are equal,
    // both end, and '0' < '1' puts "01" first.
    return a < b;
}

std::vector<std::filesystem::path> image_files_in_folder(const std::filesystem::path& folder)
{
    const std::string name = path_to_utf8(folder);
    // The error_code overloads let failures become an Error naming the folder, not a
    // filesystem_error.
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
        throw Error("Could not read the folder " + name + ": " + error.message() + ".");
    std::vector<std::filesystem::path> files;
    // increment(error) reports a failure through `error` without throwing; the loop stops and the
    // failure is thrown below.
    for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (error)
            break;
        const std::filesystem::path& path = entries->path();
        // Hidden files are no frames: a file manager's thumbnails or another system's
        // side files ("._frame1.png") carry a frame's name but not its picture.
        const std::string file_name = path_to_utf8(path.filename());
        // A separate code, so a file whose type cannot be read is skipped rather than failing the
        // whole folder.
        std::error_code kind_error;
        if (file_name.empty() || file_name.front() == '.' || !is_image_path(path) ||
            !entries->is_regular_file(kind_error))
            continue;
        files.push_back(path);
    }
    if (error)
        throw Error("Could not read the folder " + name + ": " + error.message() + ".");
    if (files.empty())
        throw Error("No images in the folder " + name +
                    ": an image sequence is read from the PNG, JPEG, BMP, TIFF or TGA files "
                    "directly in it.");
    // Sorts by file name only; every path is in the same folder.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return natural_less(path_to_utf8(a.filename()), path_to_utf8(b.filename()));
    });
    return files;
}

void decode_image_sequence(const std::vector<std::filesystem::path>& files,
                           const std::filesystem::path& source, int duration_ms, FrameSink& sink,
                           const TaskToken& task)
{
    const int count = static_cast<int>(files.size());
    // The sink learns the count before any size is read.
    sink.expect(count);
    std::vector<Size> sizes;
    Size frame;
    // Sums each picture at its own size, not at the frame size, matching how CentredPicture holds
    // smaller ones.
    double bytes = 0;
    for (const std::filesystem::path& file : files) {
        task.stop_if_requested();
        sizes.push_back(picture_size(file));
        frame.width = std::max(frame.width, sizes.back().width);
        frame.height = std::max(frame.height, sizes.back().height);
        bytes += static_cast<double>(rgba_byte_count(sizes.back().width, sizes.back().height));
    }
    // Memory is checked only for a sink that keeps the pictures.
    if (sink.keeps_pictures())
        check_source_memory(sink.budget(), source,
                            {static_cast<std::uint64_t>(count), frame, bytes});

    try {
        for (std::size_t i = 0; i < files.size(); ++i) {
            const Size size = sizes[i];
            // Room is made before decoding, for this picture's own bytes.
            sink.make_room(frame, rgba_byte_count(size.width, size.height));
            Image picture = decode_picture(files[i]);
            // The file may have changed since its header was read, and a new size would escape the
            // size checks above.
            if (picture.size() != size)
                throw Error("Could not read " + path_to_utf8(files[i].filename()) +
                            ": its picture is not the size its header gives (it may be "
                            "changing).");
            FrameImage image;
            if (size == frame) {
                image = FrameImage(std::move(picture));
            } else {
                // Centred, with the odd pixel of a difference on the right and at the bottom.
                const Size offset{(frame.width - size.width) / 2, (frame.height - size.height) / 2};
                image = FrameImage(
                    frame, std::make_shared<const CentredPicture>(std::move(picture), offset),
                    false, sink.cache());
            }
            // Stop ends the loop, but the sink is still finished normally.
            if (sink.add_frame(std::move(image), duration_ms) == SinkReply::Stop)
                break;
        }
    } catch (...) {
        // Lets the sink close with the frames it already has before the error travels on.
        finish_after_failure(sink);
        throw;
    }
    sink.finish();
}

} // namespace vantelle
