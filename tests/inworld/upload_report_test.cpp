/*
 * Checks the text that upload_report gives for a list of atlas sizes, a largest side and the
 * power-of-two height setting. The report has a line for each size the upload changes, then the
 * texture count, then any note that some viewers show a side at no more than 1024. Each row's name
 * is traced, so a failing row is easy to find.
 */
#include "inworld/upload_report.h"

#include <gtest/gtest.h>

namespace vantelle {
namespace {

using Lines = std::vector<std::string>;

TEST(UploadReport, SaysWhatTheUploadDoesToEachSizeAndHowManyTexturesThereAre)
{
    // max_side is the largest side the upload allows; expected holds every report line, in order.
    struct Row {
        const char* what;
        std::vector<Size> atlases;
        int max_side;
        bool power_of_two_height;
        Lines expected;
    };
    // In "rows lost" the two 1024 x 768 atlases give one line, while all three still count. Their
    // 768 rows round down to 512, losing 256 of 768, or 33 %. Likewise 896 rows lose 384, or 43 %,
    // and 1 of 513 rows still shows as 1 %. The hint to turn on the height setting appears only
    // when rows are lost with the setting off. It does not appear when the setting is on or when a
    // side is stretched up.
    const Row table[] = {
        {"kept", {{1024, 512}}, 1024, false, {"1 texture to upload"}},
        {"rows lost",
         {{1024, 768}, {1024, 768}, {1024, 256}},
         1024,
         false,
         {"Uploads as 1024 x 512: 33 % of rows lost; turn on Power-of-two atlas height",
          "3 textures to upload"}},
        {"both sides lost, the setting already on",
         {{640, 768}},
         1024,
         true,
         {"Uploads as 512 x 512: 20 % of columns and 33 % of rows lost", "1 texture to upload"}},
        {"stretched",
         {{1024, 900}},
         1024,
         false,
         {"Uploads as 1024 x 1024: stretched from 1024 x 900", "1 texture to upload"}},
        {"the most rounding down loses",
         {{1024, 896}},
         1024,
         false,
         {"Uploads as 1024 x 512: 43 % of rows lost; turn on Power-of-two atlas height",
          "1 texture to upload"}},
        {"2048 capped",
         {{2048, 2048}},
         1024,
         false,
         {"Uploads as 1024 x 1024: 50 % of columns and 50 % of rows lost; turn on Power-of-two "
          "atlas height",
          "1 texture to upload"}},
        {"2048 asked for",
         {{2048, 1024}, {1024, 2048}},
         2048,
         false,
         {"2 textures to upload", "Shown at most 1024 wide by some viewers"}},
        {"only high",
         {{1024, 2048}},
         2048,
         false,
         {"1 texture to upload", "Shown at most 1024 high by some viewers"}},
        {"stretched a little",
         {{1000, 512}},
         1024,
         false,
         {"Uploads as 1024 x 512: stretched from 1000 x 512", "1 texture to upload"}},
        {"under one percent",
         {{1024, 4}, {1024, 513}},
         1024,
         false,
         {"Uploads as 1024 x 512: 1 % of rows lost; turn on Power-of-two atlas height",
          "2 textures to upload"}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        // Whole line lists are compared, so the order and the number of lines matter as well as
        // the wording.
        EXPECT_EQ(upload_report(r.atlases, r.max_side, r.power_of_two_height), r.expected);
    }
}

} // namespace
} // namespace vantelle
