#include "app/main_window.h"
#include "app/qt_helpers.h"
#include "app/theme.h"
#include "scripts/script_writer.h"
#include "studio/load_source.h"
#include "studio/studio_operations.h"

#include <QLabel>
#include <QMetaObject>

namespace vantelle {

void Vantelle::update_estimate()
{
    if (studio_.frames.empty())
        return;
    const std::uint64_t request = ++*requested_estimate_;
    // The worker reads a snapshot: the frames are shared and never change, the settings and the
    // crop box are copies, and the remembered results are safe to share between threads.
    estimate_pool_.start([this, request, latest = requested_estimate_, frames = studio_.frames,
                          settings = studio_.settings, crop_box = studio_.crop_box,
                          remembered = studio_.frame_results, source = source_kind(studio_)] {
        if (latest->load() != request)
            return;
        const EstimateTexts texts = compute_estimate(frames, settings, crop_box, remembered.get(),
                                                     check_playback_rate, source);
        QMetaObject::invokeMethod(
            this, [this, request, texts] { _show_estimate(request, texts); }, Qt::QueuedConnection);
    });
}

void Vantelle::_show_estimate(std::uint64_t request, const EstimateTexts& texts)
{
    // A newer request is on its way; these figures belong to settings no longer shown.
    if (request != requested_estimate_->load())
        return;
    shown_estimate_ = request;
    if (!texts.valid) {
        // The warning keeps its style; the info line keeps its last text.
        estimate_label->setText(INVALID_SETTINGS_TEXT);
        warning_label->setText(QString());
        return;
    }
    estimate_label->setText(qt_text(texts.estimate));
    warning_label->setText(qt_text(texts.warning));
    set_named_style(warning_label,
                    texts.warning_style == WarningStyle::Muted ? "Muted.TLabel" : "Warning.TLabel");
    update_info_label();
}

void Vantelle::update_info_label()
{
    // A video the frame cap cut short says so under the line, as long as it is loaded.
    std::string text = info_label_text(studio_);
    for (const LoadNotice& notice : load_notices(studio_))
        text += "\n" + notice.text;
    info_label->setText(qt_text(text));
}

} // namespace vantelle
