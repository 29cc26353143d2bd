// vantelle-cli end to end on an animated WebP and an APNG: their transparency reaches the atlas.
#include "imaging/png_io.h"
#include "shell_run.h"
#include "support/animation_files.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace vantelle {
namespace {

using testing_support::AnimationFrame;
using testing_support::quoted;
using testing_support::TempFolder;

// Rings, 24 pixels wide: four-pixel opaque edges around a transparent middle, which trimming to
// the visible pixels keeps; both wider than the reach of the filter that scales them up.
std::vector<AnimationFrame> ring_frames()
{
    const auto ring = [](Rgba colour) {
        Image image(24, 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                if (x < 4 || x >= 20 || y < 4 || y >= 20)
                    image.set_pixel(x, y, colour);
        return image;
    };
    return {{ring({255, 0, 0, 255}), 0, 0, 80}, {ring({0, 0, 255, 255}), 0, 0, 120}};
}

TEST(CliConvert, AnAnimatedWebpOrApngKeepsItsTransparencyInTheAtlas)
{
    TempFolder temp;
    struct Row {
        const char* name;
        std::string bytes;
    };
    const Row rows[] = {{"rings.webp", testing_support::make_webp({24, 24}, ring_frames())},
                        {"rings.png", testing_support::make_apng({24, 24}, ring_frames())}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::filesystem::path source = temp.path() / r.name;
        std::ofstream(source, std::ios::binary) << r.bytes;
        const std::filesystem::path out = temp.path() / (std::string(r.name) + "-out");
        const auto run = testing_support::run_vantelle_cli(
            temp, "convert " + quoted(source.string()) + " -o " + quoted(out.string()) + " --json");
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const nlohmann::json report = nlohmann::json::parse(run.out);
        const nlohmann::json& atlas = report.at("atlases").at(0);
        EXPECT_EQ(atlas.at("durations_ms"), nlohmann::json::array({80, 120}));
        const Image image = read_png(out / atlas.at("file").get<std::string>());
        const int columns = atlas.at("columns"), rows_count = atlas.at("rows");
        const int cell_width = atlas.at("cell_width"), cell_height = atlas.at("cell_height");
        ASSERT_EQ(columns * rows_count >= 2, true);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(testing::Message() << "cell " << i);
            // Cells sit centred in their slots; the middle of a ring is its hole, a pixel and a
            // half in from its edge (of 24) is the ring.
            const int centre_x = (2 * (i % columns) + 1) * image.width() / (2 * columns);
            const int centre_y = (2 * (i / columns) + 1) * image.height() / (2 * rows_count);
            EXPECT_EQ(image.pixel(centre_x, centre_y).a, 0);
            const Rgba edge =
                image.pixel(centre_x - cell_width * 21 / 48, centre_y - cell_height * 21 / 48);
            EXPECT_EQ(edge, i == 0 ? (Rgba{255, 0, 0, 255}) : (Rgba{0, 0, 255, 255}));
        }
    }
}

} // namespace
} // namespace vantelle
