#include "app/checkbox.h"
#include "app/in_world_view.h"
#include "app/qt_helpers.h"
#include "export/export.h"
#include "inworld/face_picture.h"
#include "preview/preview_canvas.h"
#include "scripted_window.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vantelle {
namespace {

// What the preview should show of entry `index` when the window's export plays at `distance`,
// worked out by the core alone.
QImage expected_picture(const Vantelle& window, Distance distance, int index)
{
    const Studio& studio = window.studio();
    const InWorldShow show = in_world_show(make_export(studio, "orbit"), studio.settings, distance);
    const TimelineEntry& entry = show.playback.timeline.at(static_cast<std::size_t>(index));
    const QSize drawn = window.preview_canvas->picture().size();
    return to_qimage(entry_picture(show.playback, entry, Size{drawn.width(), drawn.height()}));
}

TEST(InWorldView, PlaysTheExportAsSecondLifeWillAndSaysWhatTheUploadDoes)
{
    ScriptedWindow window;
    window.load_source(SAMPLE_GIF); // 12 frames of 96 x 96 on a 1024 x 768 atlas of 4 x 3
    settle(window);
    InWorldView& view = *window.in_world_view;
    EXPECT_FALSE(view.distance_box->isEnabled());
    EXPECT_FALSE(view.line->isVisibleTo(&window));

    QTest::mouseClick(view.toggle, Qt::LeftButton);
    settle(window);
    ASSERT_TRUE(view.show());
    EXPECT_TRUE(view.distance_box->isEnabled());
    EXPECT_TRUE(view.line->isVisibleTo(&window));
    EXPECT_EQ(view.line->text().toStdString(),
              "Playing orbit_basic_loop.lsl\n"
              "Uploads as 1024 x 512: 33 % of rows lost; turn on Power-of-two atlas height\n"
              "1 texture to upload\n"
              "Put one script in the prim: orbit_basic_loop.lsl.");
    // The whole texture during llSetTexture's sleep, then each of the 12 cells.
    EXPECT_EQ(view.show()->playback.timeline.size(), 13u);
    EXPECT_EQ(window.preview_canvas->picture(), expected_picture(window, Distance::Near, 0));

    // Playing waits each entry's own time; stepping walks the timeline and wraps.
    window.toggle_preview();
    EXPECT_EQ(window.preview_job->interval(), 200);
    window.next_preview_frame();
    EXPECT_EQ(view.position, 1);
    EXPECT_EQ(window.preview_job->interval(), 70);
    window.manual_next_frame();
    EXPECT_FALSE(window.preview_job->isActive());
    EXPECT_EQ(view.position, 2);
    const QImage near = window.preview_canvas->picture();
    EXPECT_EQ(near, expected_picture(window, Distance::Near, 2));
    EXPECT_EQ(window.studio().preview_index, 0) << "the source's frame stays where it was";
    for (int i = 0; i < 11; ++i)
        window.manual_next_frame();
    EXPECT_EQ(view.position, 0);

    // The face is no frame: a press on it starts no crop.
    const CropBox crop = window.studio().crop_box.value();
    window.on_crop_mouse_down(QPoint(5, 5));
    window.on_crop_mouse_drag(QPoint(60, 60));
    window.on_crop_mouse_up(QPoint(60, 60));
    EXPECT_EQ(window.studio().crop_box, crop);

    // Far off, the texture's small copy blurs the face.
    window.manual_next_frame();
    window.manual_next_frame();
    view.distance_box->setCurrentIndex(2);
    settle(window);
    EXPECT_EQ(view.show()->playback.mip_level, 4);
    EXPECT_EQ(view.position, 2);
    EXPECT_EQ(window.preview_canvas->picture(), expected_picture(window, Distance::Far, 2));
    EXPECT_NE(window.preview_canvas->picture(), near);

    // A setting that prevents the loss says so at once, after the export is made again.
    window.set_setting(&ExportSettings::pot_height_var, true);
    settle(window);
    EXPECT_EQ(view.line->text().toStdString(), "Playing orbit_basic_loop.lsl\n1 texture to upload\n"
                                               "Put one script in the prim: orbit_basic_loop.lsl.");

    // Settings the export refuses: the line says why and the preview shows the frames again.
    window.set_setting(&ExportSettings::fps_var, "inf");
    settle(window);
    EXPECT_FALSE(view.show());
    EXPECT_EQ(view.line->text().toStdString(),
              "Cannot show it as in Second Life: FPS must be a finite number.");
    EXPECT_EQ(window.preview_canvas->picture().size(),
              QSize(window.image_draw_info.disp_w, window.image_draw_info.disp_h));
    window.set_setting(&ExportSettings::fps_var, "10");
    settle(window);
    ASSERT_TRUE(view.show());

    // Off, the preview is the source's frame again.
    QTest::mouseClick(view.toggle, Qt::LeftButton);
    settle(window);
    EXPECT_FALSE(view.show());
    EXPECT_FALSE(view.line->isVisibleTo(&window));
    const ImageDrawInfo fit =
        fit_preview({96, 96}, {window.preview_canvas->width(), window.preview_canvas->height()});
    EXPECT_EQ(window.image_draw_info, fit);
}

TEST(InWorldView, PlaysASplitExportsControllerAndForgetsAnOldSourcesExport)
{
    ScriptedWindow window;
    window.load_source(SAMPLE_GIF);
    settle(window);
    window.set_setting(&ExportSettings::split_var, true);
    window.set_setting(&ExportSettings::max_frames_per_atlas_var, "4");
    window.in_world_view->toggle->setChecked(true);
    settle(window);
    const InWorldShow* show = window.in_world_view->show();
    ASSERT_TRUE(show);
    EXPECT_EQ(show->playback.plan.script_name, "orbit_multi_atlas_controller.lsl");
    EXPECT_EQ(show->playback.textures.size(), 3u);
    EXPECT_TRUE(window.in_world_view->line->text().contains("\n3 textures to upload\n"));

    // A new source drops the old export's playback at once and plays its own.
    window.load_source(SAMPLE_GIF);
    settle(window);
    ASSERT_TRUE(window.in_world_view->show());
    EXPECT_NE(window.in_world_view->show(), show);
}

} // namespace
} // namespace vantelle
