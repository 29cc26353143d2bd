// vantelle-screenshot OUT.png [ANIMATION] [WIDTHxHEIGHT] [--frame N] [--crop L,T,R,B]
//                     [--window terms|privacy|gate|gate-loading|crop-menu]
//                     [--during load|export] [--in-world near|medium|far]
//                     [--ping-pong] [--split N]
// Builds the main window, loads an animation (the bundled sample by default), optionally steps
// the preview to frame N and sets a crop box, and saves the window's picture; with --window it
// opens that information window over it and saves the information window's picture instead.
// "gate" saves the start-up gate ready to launch, its box ticked; "gate-loading" saves it as it
// opens; "crop-menu" saves the window with the preview's right-click menu open over it. --during
// saves the window part way through the load (at its third frame) or through an export split into
// atlases of four frames (after its first atlas, into a temporary folder), then cancels that work.
// --in-world turns the preview's "In Second Life" view on at that distance, --frame then
// stepping through its timeline; --ping-pong exports the ping-pong script alone, and --split N
// splits the export into atlases of N frames, played by their controller.
// Runs without a display on Qt's offscreen platform.
#include "app/checkbox.h"
#include "app/in_world_view.h"
#include "app/main_window.h"
#include "app/qt_helpers.h"
#include "app/startup_gate.h"
#include "app/text_window.h"
#include "base/atomic_write.h"
#include "preview/preview_canvas.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>

namespace {

constexpr const char* USAGE = "usage: vantelle-screenshot OUT.png [ANIMATION] [WIDTHxHEIGHT] "
                              "[--frame N] [--crop L,T,R,B] "
                              "[--window terms|privacy|gate|gate-loading|crop-menu] "
                              "[--during load|export] [--in-world near|medium|far] "
                              "[--ping-pong] [--split N]\n";

// The information windows that --window can draw, by the name it takes.
const std::pair<const char*, void (vantelle::Vantelle::*)()> INFO_WINDOWS[] = {
    {"terms", &vantelle::Vantelle::show_terms},
    {"privacy", &vantelle::Vantelle::show_privacy},
};

struct Request {
    QString out;
    QString animation = VANTELLE_SAMPLE_GIF;
    QSize size{1220, 820};
    int frame = 0;
    std::optional<vantelle::CropBox> crop;
    void (vantelle::Vantelle::*info_window)() = nullptr;
    // The start-up gate instead of the window: no value for the window, true for the gate ready
    // and accepted, false for the gate as it opens.
    std::optional<bool> gate_ready;
    bool crop_menu = false;
    // The work to catch part way, by the step the worker is held at: a load's or an export's.
    std::optional<std::pair<vantelle::TaskStepKind, int>> hold;
    // The in-world view's distance (0 near to 2 far), when it is to be on.
    std::optional<int> in_world;
    bool ping_pong = false;
    int split = 0; // frames per atlas; 0 for one atlas
};

// The window with its export folder chosen in advance and its message boxes printed instead.
class ShotWindow : public vantelle::Vantelle {
public:
    QString export_folder;

protected:
    QString choose_export_folder() override { return export_folder; }
    void show_message(MessageKind /*kind*/, const QString& text) override
    {
        std::fprintf(stderr, "vantelle-screenshot: %s\n", text.toLocal8Bit().constData());
    }
};

// Lets the window run until `done` says so.
template <typename Done> void run_until(Done&& done)
{
    while (!done())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The request, or no value (after saying why) when the arguments do not read.
std::optional<Request> read_request(const QStringList& args)
{
    Request request;
    QStringList positional;
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == "--ping-pong") {
            request.ping_pong = true;
        } else if ((arg == "--frame" || arg == "--crop" || arg == "--window" || arg == "--during" ||
                    arg == "--in-world" || arg == "--split") &&
                   i + 1 < args.size()) {
            const QString value = args[++i];
            if (arg == "--in-world") {
                const QStringList distances{"near", "medium", "far"};
                if (!distances.contains(value))
                    return std::nullopt;
                request.in_world = static_cast<int>(distances.indexOf(value));
            } else if (arg == "--split") {
                bool ok = false;
                request.split = value.toInt(&ok);
                if (!ok || request.split < 1)
                    return std::nullopt;
            } else if (arg == "--during") {
                if (value == "load")
                    request.hold = std::pair(vantelle::TaskStepKind::FramesDecoded, 3);
                else if (value == "export")
                    request.hold = std::pair(vantelle::TaskStepKind::AtlasesWritten, 1);
                else
                    return std::nullopt;
            } else if (arg == "--window") {
                for (const auto& [name, show] : INFO_WINDOWS)
                    if (value == name)
                        request.info_window = show;
                if (value == "gate" || value == "gate-loading")
                    request.gate_ready = value == "gate";
                else if (value == "crop-menu")
                    request.crop_menu = true;
                else if (!request.info_window)
                    return std::nullopt;
            } else if (arg == "--frame") {
                bool ok = false;
                request.frame = value.toInt(&ok);
                if (!ok || request.frame < 0)
                    return std::nullopt;
            } else {
                const auto m =
                    QRegularExpression("^(-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+)$").match(value);
                if (!m.hasMatch())
                    return std::nullopt;
                request.crop = vantelle::CropBox{m.captured(1).toInt(), m.captured(2).toInt(),
                                                 m.captured(3).toInt(), m.captured(4).toInt()};
            }
        } else if (arg.startsWith("--")) {
            return std::nullopt;
        } else {
            positional << arg;
        }
    }
    if (positional.isEmpty() || positional.size() > 3)
        return std::nullopt;
    request.out = positional[0];
    if (positional.size() > 1)
        request.animation = positional[1];
    if (positional.size() > 2) {
        const auto match = QRegularExpression("^(\\d+)x(\\d+)$").match(positional[2]);
        if (!match.hasMatch())
            return std::nullopt;
        request.size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    }
    return request;
}

// Encodes the picture in the format its name's suffix asks for (PNG without one) and writes it
// whole or not at all, like every file the program writes. Returns 0, or 1 after saying why not.
int save_picture(const QPixmap& picture, const QString& out)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QByteArray suffix = QFileInfo(out).suffix().toLatin1();
    if (!picture.save(&buffer, suffix.isEmpty() ? "PNG" : suffix.constData())) {
        std::fprintf(stderr, "vantelle-screenshot: could not encode %s\n",
                     out.toLocal8Bit().constData());
        return 1;
    }
    try {
        vantelle::write_file_atomically(
            vantelle::path_from_qt(out),
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantelle-screenshot: %s\n", e.what());
        return 1;
    }
    return 0;
}

// Saves the start-up gate's picture, then closes the gate, which ends the window unbuilt.
int save_gate(const QString& out, bool ready)
{
    int result = 1;
    vantelle::Vantelle::set_startup_gate_driver([&](vantelle::StartupGate& gate) {
        if (ready) {
            gate.finish_loading();
            gate.terms_box()->setChecked(true);
        } else {
            gate.tick();
        }
        for (int round = 0; round < 5; ++round)
            QApplication::processEvents();
        result = save_picture(gate.grab(), out);
        gate.close();
    });
    const vantelle::Vantelle window;
    return result;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::optional<Request> request = read_request(QApplication::arguments());
    if (!request) {
        std::fputs(USAGE, stderr);
        return 2;
    }

    if (request->gate_ready)
        return save_gate(request->out, *request->gate_ready);

    // Pictures of the window skip the gate as a user who accepts at once would.
    vantelle::Vantelle::set_startup_gate_driver([](vantelle::StartupGate& gate) {
        gate.finish_loading();
        gate.terms_box()->setChecked(true);
        gate.launch();
    });
    ShotWindow window;
    if (!window.started())
        return 1;
    const bool during_load =
        request->hold && request->hold->first == vantelle::TaskStepKind::FramesDecoded;
    bool held_step_shown = false;
    if (request->hold) {
        QObject::connect(&window, &vantelle::Vantelle::work_step_shown,
                         [&](int kind, int done, int) {
                             held_step_shown |= kind == static_cast<int>(request->hold->first) &&
                                                done == request->hold->second;
                         });
        if (during_load)
            window.background_work().hold_at(request->hold);
    }
    window.load_source(vantelle::path_from_qt(request->animation));
    // The window asks to be maximized 250 ms after it is made; let that pass first, however
    // quick the load was, or it would undo the size asked for here.
    QElapsedTimer since_start;
    since_start.start();
    while (since_start.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    // A picture of the window at a known size rather than whatever the screen allows.
    window.setWindowState(Qt::WindowNoState);
    window.resize(request->size);
    for (int round = 0; round < 5; ++round)
        QApplication::processEvents();
    if (!during_load)
        run_until([&] { return !window.work_running(); });
    if (request->ping_pong) {
        window.set_setting(&vantelle::ExportSettings::script_basic_var, false);
        window.set_setting(&vantelle::ExportSettings::script_pingpong_var, true);
    }
    if (request->split) {
        window.set_setting(&vantelle::ExportSettings::split_var, true);
        window.set_setting(&vantelle::ExportSettings::max_frames_per_atlas_var,
                           QString::number(request->split));
    }
    if (request->in_world) {
        window.in_world_view->distance_box->setCurrentIndex(*request->in_world);
        window.in_world_view->toggle->setChecked(true);
        run_until([&] { return !window.in_world_pending() && !window.estimate_pending(); });
    }
    for (int i = 0; i < request->frame; ++i)
        window.manual_next_frame();
    if (request->crop)
        window.set_crop_box(*request->crop);
    for (int round = 0; round < 5; ++round)
        QApplication::processEvents();
    const QTemporaryDir export_folder;
    if (request->hold && !during_load) {
        window.set_setting(&vantelle::ExportSettings::split_var, true);
        window.set_setting(&vantelle::ExportSettings::max_frames_per_atlas_var, "4");
        window.export_folder = export_folder.path();
        window.background_work().hold_at(request->hold);
        window.export_assets();
    }
    if (request->hold) {
        // A short animation may end before the step it is held at.
        run_until([&] { return held_step_shown || !window.work_running(); });
        for (int round = 0; round < 5; ++round)
            QApplication::processEvents();
    }
    QWidget* shown = &window;
    std::optional<QPixmap> composed;
    if (request->crop_menu) {
        // Right-clicked in the middle of the preview, as a user would.
        QWidget* canvas = window.preview_canvas;
        const QPoint at(canvas->width() / 2, canvas->height() / 2);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, canvas->mapToGlobal(at));
        QApplication::sendEvent(canvas, &click);
        for (int round = 0; round < 5; ++round)
            QApplication::processEvents();
        // The menu is a window of its own: drawn over the main window where it opened.
        composed = window.grab();
        QPainter painter(&*composed);
        painter.drawPixmap(window.mapFromGlobal(window.crop_menu->pos()), window.crop_menu->grab());
        painter.end();
        window.crop_menu->hide();
    }
    if (request->info_window) {
        (window.*request->info_window)();
        for (int round = 0; round < 5; ++round)
            QApplication::processEvents();
        shown = window.findChildren<vantelle::TextWindow*>().back();
    }
    const int saved = save_picture(composed ? *composed : shown->grab(), request->out);
    window.cancel_work();
    run_until([&] { return !window.work_running(); });
    return saved;
}
