/*
 * Keeps a preview of the export, as it will look in-world, up to date without blocking the window.
 * request stores a copy of the studio and restarts a settle timer. When the timer fires, _start
 * runs make_export and in_world_show on a one-thread pool, and the result comes back to _arrived
 * through a queued call. latest_request_ is raised by each start and by clear, so a result that is
 * no longer the newest is dropped, and each new start cancels the running job's token. A change of
 * distance alone reuses the last export, made_, instead of making a new one.
 */
#include "app/in_world_view.h"

#include "app/checkbox.h"
#include "app/qt_helpers.h"
#include "app/theme.h"
#include "base/failure_text.h"
#include "base/task_token.h"

#include <QComboBox>
#include <QLabel>
#include <QMetaObject>

#include <utility>

namespace vantelle {
namespace {

// Long enough that a crop drag or a spin box held down asks for one export, not one per step.
constexpr int SETTLE_MS = 250;

// Their order must match Distance, because _distance casts the combo box's index straight to it.
const char* const DISTANCES[] = {"Near", "Medium", "Far"};

} // namespace

InWorldView::InWorldView(QWidget* parent) : QObject(parent)
{
    toggle = new PrettyCheckBox("In Second Life", parent);
    toggle->setToolTip("Play the export as Second Life will show it after upload, before "
                       "paying for the upload.");
    distance_box = new QComboBox(parent);
    set_named_style(distance_box, "TCombobox");
    for (const char* distance : DISTANCES)
        distance_box->addItem(distance);
    distance_box->setToolTip("How far off the face is seen: farther, Second Life draws a "
                             "smaller copy of the texture, where neighbouring frames mix in.");
    distance_box->setFocusPolicy(Qt::StrongFocus); // a passing wheel must not take the focus
    distance_box->setEnabled(false);
    line = new QLabel(parent);
    set_named_style(line, "Card.TLabel");
    line->setWordWrap(true);
    line->hide();

    // With one thread, a new job waits behind the cancelled old one instead of running beside it.
    pool_.setMaxThreadCount(1);
    settle_timer_.setSingleShot(true);
    settle_timer_.setInterval(SETTLE_MS);
    // The timer is single-shot and every request restarts it, so _start runs SETTLE_MS after the
    // last request of a burst.
    connect(&settle_timer_, &QTimer::timeout, this, [this] { _start(); });
    connect(toggle, &QCheckBox::toggled, this, [this](bool on) {
        distance_box->setEnabled(on);
        line->setVisible(on);
        if (!on)
            clear();
        emit changed();
    });
    connect(distance_box, &QComboBox::currentIndexChanged, this, [this] {
        // The export made last stands; only its upload is seen from elsewhere.
        if (is_on() && (made_ || wanted_studio_)) {
            settle_timer_.stop();
            _start();
        }
    });
}

InWorldView::~InWorldView()
{
    // The pool's job captures this, so the destructor cancels and then waits for the thread before
    // the members go.
    if (running_task_)
        running_task_->cancel();
    pool_.waitForDone();
}

bool InWorldView::is_on() const { return toggle->isChecked(); }

const InWorldShow* InWorldView::show() const { return is_on() ? show_.get() : nullptr; }

Distance InWorldView::_distance() const
{
    // currentIndex is -1 when nothing is selected, and max turns that into the first distance.
    return static_cast<Distance>(std::max(0, distance_box->currentIndex()));
}

void InWorldView::request(const Studio& studio, const std::string& stem)
{
    if (!is_on() || studio.frames.empty())
        return;
    // A copy: the studio changes on while the export is made. It shares the frames.
    wanted_studio_ = std::make_shared<const Studio>(studio);
    wanted_stem_ = stem;
    pending_ = true;
    // The message shows only when nothing is shown yet, so an old playback stays up while a new
    // one is made.
    if (!show_)
        _set_line("Making the export to play it as Second Life will\u2026");
    settle_timer_.start();
}

void InWorldView::clear()
{
    settle_timer_.stop();
    // Raising the number makes any result still on its way fail the check in _arrived.
    ++latest_request_;
    if (running_task_)
        running_task_->cancel();
    running_task_.reset();
    wanted_studio_.reset();
    made_.reset();
    const bool had_show = show_ != nullptr;
    show_.reset();
    pending_ = false;
    position = 0;
    _set_line(QString());
    if (had_show)
        emit changed();
}

void InWorldView::_start()
{
    // exchange takes the waiting studio, so a second timer shot with no new request does not
    // export again. Without a studio, the last export is reused.
    const std::shared_ptr<const Studio> studio = std::exchange(wanted_studio_, nullptr);
    const std::shared_ptr<const MadeExport> made = studio ? nullptr : made_;
    if (!studio && !made)
        return;
    const std::uint64_t request = ++latest_request_;
    if (running_task_)
        running_task_->cancel();
    auto task = std::make_shared<TaskToken>();
    running_task_ = task;
    pending_ = true;
    // The studio's settings are kept so that a later change of distance alone plays the export
    // with the settings it was made with.
    if (studio)
        made_settings_ = studio->settings;
    // Everything is captured by value when the job starts; later changes to the stem or distance
    // need a new start.
    pool_.start([this, request, task, studio, made, settings = made_settings_, stem = wanted_stem_,
                 distance = _distance()] {
        std::shared_ptr<const MadeExport> exported = made;
        std::shared_ptr<const InWorldShow> shown;
        std::string failure;
        try {
            if (!exported)
                exported = std::make_shared<const MadeExport>(make_export(*studio, stem, *task));
            // Cancellation is checked between the two steps, so a cancelled job does not go on to
            // in_world_show.
            task->stop_if_requested();
            shown =
                std::make_shared<const InWorldShow>(in_world_show(*exported, settings, distance));
        } catch (const Cancelled&) {
            // A cancelled job posts nothing; whatever cancelled it either started a newer request
            // or cleared.
            return;
        } catch (const std::exception& e) {
            failure = failure_text(e, "make the export");
        }
        // The result is handed to this object's thread, so the members are only touched there.
        QMetaObject::invokeMethod(
            this,
            [this, request, exported, shown, failure] {
                _arrived(request, exported, shown, failure);
            },
            Qt::QueuedConnection);
    });
}

void InWorldView::_arrived(std::uint64_t request, std::shared_ptr<const MadeExport> made,
                           std::shared_ptr<const InWorldShow> show, const std::string& failure)
{
    // Newer settings or another distance are on their way; this playback is already old.
    if (request != latest_request_ || !is_on())
        return;
    running_task_.reset();
    // pending_ stays true when a new studio arrived during the job and is waiting for the timer.
    pending_ = wanted_studio_ != nullptr;
    if (!failure.empty()) {
        // A failure also drops the last export, so a change of distance has nothing to reuse until
        // the next request.
        made_.reset();
        show_.reset();
        _set_line("Cannot show it as in Second Life: " + qt_text(failure));
    } else {
        made_ = std::move(made);
        show_ = std::move(show);
        QString text;
        // The lines are joined with newlines, with none after the last.
        for (const std::string& shown_line : show_->lines)
            text += (text.isEmpty() ? "" : "\n") + qt_text(shown_line);
        _set_line(text);
    }
    emit changed();
}

void InWorldView::_set_line(const QString& text) { line->setText(text); }

} // namespace vantelle
