/*
 * Checks compute_estimate and info_label_text against whole expected texts, using LoadedSource
 * fixtures made of identical solid frames. Each test builds a source with source_of, sets some of
 * its settings fields as text, and reads the estimate, the warning and the warning style through
 * estimate_of, which passes the source's frames, settings and crop box on unchanged. The expected
 * strings cover the seven-line estimate, the grid warning for llSetTextureAnim, the muted Manual
 * UV note, refusals the export would make, and the placeholder shown for unreadable settings.
 */
#include "atlas/estimate.h"

#include "support/frames.h"
#include "support/image_art.h"

#include <gtest/gtest.h>

namespace vantelle {
namespace {

using testing_support::frame_from;
using testing_support::loaded_source;
using testing_support::LoadedSource;
using testing_support::solid_image;

// Builds count frames that all share one solid image of width by height, passing each frame's
// index to frame_from, so the trimmed size is the whole frame and the crop box spans it, as the L0
// T0 R320 B240 line shows.
LoadedSource source_of(int count, int width, int height)
{
    FrameList frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(frame_from(solid_image(width, height, {10, 20, 30, 255}), 100, i));
    return loaded_source(std::move(frames));
}

EstimateTexts estimate_of(const LoadedSource& source)
{
    return compute_estimate(source.frames, source.settings, source.crop_box);
}

const char* const GRID_WARNING =
    "This GIF uses uneven frame spacing or non-aligned grid divisions that are not ideal for "
    "Second Life texture animation.\n"
    "To avoid texture alignment issues, please switch to Manual UV mode.";

// With 24 frames of 320 x 240 on the default settings, the grid is 6 x 4 with no unused cell; the
// cell width 170 is 1024 divided by 6, rounded down, and the atlas height 512 is 4 rows of 128.
TEST(ComputeEstimate, WritesTheSevenLinesForATypicalGif)
{
    const LoadedSource source = source_of(24, 320, 240);
    const EstimateTexts texts = estimate_of(source);
    EXPECT_TRUE(texts.valid);
    EXPECT_EQ(texts.estimate, "Selected after cull: 24 frames\n"
                              "Atlas count: 1\n"
                              "Atlas: 1024 x 512\n"
                              "Grid: 6 columns x 4 rows\n"
                              "Cell size: 170 x 128px\n"
                              "Unused cells: 0\n"
                              "Crop box: L0 T0 R320 B240");
    EXPECT_EQ(texts.warning, GRID_WARNING);
    EXPECT_EQ(texts.warning_style, WarningStyle::Warning);
    // The current frame is passed as a zero-based index but shown one-based, so index 0 reads 1 /
    // 24.
    EXPECT_EQ(info_label_text(source.frames, 0),
              "Frames: 24   Current frame: 1 / 24   Size: 320 x 240");
}

TEST(ComputeEstimate, WarnsAboutGridsThatDoNotSuitTextureAnimation)
{
    struct Row {
        int frames;
        const char* columns;
        const char* type;
        bool warned;
    };
    // Each row pairs a frame count and columns text with whether the grid warning is expected; for
    // instance 12 frames on Auto lay out as 4 x 3 and are warned about, while 16 frames on Auto
    // give 4 x 4 and are not.
    const Row table[] = {
        {16, "Auto", "llSetTextureAnim", false}, {12, "Auto", "llSetTextureAnim", true},
        {16, "16", "llSetTextureAnim", true},    {8, "1", "llSetTextureAnim", false},
        {5, "8", "llSetTextureAnim", true},      {9, "1", "llSetTextureAnim", true},
        {64, "Auto", "llSetTextureAnim", false}, {8, "8", "llSetTextureAnim", false},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << r.frames << " frames, columns " << r.columns);
        LoadedSource source = source_of(r.frames, 16, 16);
        source.settings.columns_var = r.columns;
        source.settings.script_type_var = r.type;
        const EstimateTexts texts = estimate_of(source);
        // When no warning applies, the warning text is empty and its style is Muted rather than
        // Warning.
        EXPECT_EQ(texts.warning, r.warned ? GRID_WARNING : "");
        EXPECT_EQ(texts.warning_style, r.warned ? WarningStyle::Warning : WarningStyle::Muted);
    }
}

TEST(ComputeEstimate, ShowsTheManualUvNoteMutedWhateverTheGrid)
{
    LoadedSource source = source_of(5, 16, 16);
    source.settings.script_type_var = "Manual UV";
    const EstimateTexts texts = estimate_of(source);
    EXPECT_EQ(texts.warning_style, WarningStyle::Muted);
    EXPECT_EQ(texts.warning,
              "Manual UV mode is enabled.\nThis export will use llSetLinkPrimitiveParamsFast "
              "instead of llSetTextureAnim to improve compatibility with uneven atlas layouts "
              "and prevent transparent frame playback.");
    // Five frames under Manual UV lay out as 3 x 2, leaving one cell empty, and the note stays
    // muted all the same.
    EXPECT_NE(texts.estimate.find("Unused cells: 1\n"), std::string::npos);
}

TEST(ComputeEstimate, CountsAtlasesOfASplitButLaysOutEveryFrameAsOne)
{
    LoadedSource source = source_of(100, 16, 16);
    source.settings.split_var = true;
    const EstimateTexts texts = estimate_of(source);
    // With split on, the atlas count reflects the chunks, yet the grid line still lays out all 100
    // frames as one 10 x 10 grid.
    EXPECT_NE(texts.estimate.find("Atlas count: 2\n"), std::string::npos) << texts.estimate;
    EXPECT_NE(texts.estimate.find("Grid: 10 columns x 10 rows\n"), std::string::npos);
}

TEST(ComputeEstimate, WarnsOfWhatTheExportWouldRefuseAndShowsTheNewSettingsEffect)
{
    LoadedSource source = source_of(523, 4, 4);
    source.settings.size_var = "512";
    // Both script types get the same refusal, because a single column of 523 cells overflows the
    // 512 atlas whatever plays it; valid stays true since the settings themselves read fine.
    for (const char* type : {"llSetTextureAnim", "Manual UV"}) {
        source.settings.script_type_var = type;
        source.settings.columns_var = "1"; // 523 rows of 1 pixel do not fit 512
        const EstimateTexts texts = estimate_of(source);
        EXPECT_TRUE(texts.valid);
        // rfind at position 0 works as a starts-with test, so only the opening of the warning is
        // pinned.
        EXPECT_EQ(texts.warning.rfind("523 frames need a grid of 1 x 523 cells", 0), 0u)
            << texts.warning;
        EXPECT_EQ(texts.warning_style, WarningStyle::Warning);
    }
    // Split into chunks the export can play, the usual note returns.
    source.settings.split_var = true;
    EXPECT_EQ(estimate_of(source).warning.rfind("Manual UV mode is enabled.", 0), 0u);

    // A power-of-two height shows in the atlas and cell lines.
    LoadedSource typical = source_of(24, 320, 240);
    typical.settings.columns_var = "5";
    // Five columns give 5 rows for 24 frames; cells are 1024 / 5 = 204 wide and 153 tall, so the
    // atlas is 5 x 153 = 765 rows.
    EXPECT_NE(estimate_of(typical).estimate.find("Atlas: 1024 x 765\n"), std::string::npos);
    // With the power-of-two height on, 765 rounds up to 1024 and the cells grow to 204 x 204.
    typical.settings.pot_height_var = true;
    const std::string pot = estimate_of(typical).estimate;
    EXPECT_NE(pot.find("Atlas: 1024 x 1024\nGrid: 5 columns x 5 rows\nCell size: 204 x 204px"),
              std::string::npos)
        << pot;
}

TEST(ComputeEstimate, ReportsInvalidSettingsWithoutThrowing)
{
    LoadedSource source = source_of(3, 16, 16);
    source.settings.start_var = "first";
    const EstimateTexts texts = estimate_of(source);
    // Unreadable start text sets valid to false and swaps the estimate for a placeholder, unlike
    // calculate_layout, which throws Error on text that is no whole number.
    EXPECT_FALSE(texts.valid);
    EXPECT_EQ(texts.estimate, "Choose valid settings.");
    EXPECT_EQ(texts.warning, "");
}

TEST(InfoLabelText, FollowsThePreviewAndShowsDashesWithoutASource)
{
    // With no frames, dashes stand in for the current frame and the size.
    EXPECT_EQ(info_label_text({}, 0), "Frames: 0   Current frame: -   Size: -");
    EXPECT_EQ(info_label_text(source_of(3, 40, 30).frames, 2),
              "Frames: 3   Current frame: 3 / 3   Size: 40 x 30");
}

} // namespace
} // namespace vantelle
