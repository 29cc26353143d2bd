#include "app/startup_gate.h"

#include "app/checkbox.h"
#include "app/link_label.h"
#include "app/qt_helpers.h"
#include "app/rounded_button.h"
#include "app/theme.h"
#include "base/constants.h"
#include "base/maker.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace vantelle {

namespace {

constexpr int FIRST_TICK_MS = 150;
constexpr int TICK_MS = 18;
constexpr int TICK_STEP = 2;
constexpr int PROGRESS_MAXIMUM = 100;
constexpr int PROGRESS_LENGTH = 430;

const char* const UPPER_PANEL = "#0b1424";
const char* const LOWER_PANEL = "#0c1729";
const char* const LINK_COLOUR = "#80b8ff";
const char* const MUTED_COLOUR = "#aab4ce";

// A label in its own colours and font; the style sheet beats the application's.
template <typename Label>
Label* coloured(Label* label, const char* colour, const char* background, int points,
                bool bold = false)
{
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QString("color: %1; background: %2; font: %3 %4pt \"%5\";")
                             .arg(colour, background, bold ? "bold" : "normal")
                             .arg(points)
                             .arg(THEME_FONT_FAMILY));
    return label;
}

// A borderless frame in one colour holding its widgets side by side.
QFrame* row_frame(QWidget* parent, const char* background)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName("GateRow");
    frame->setStyleSheet(
        QString("QFrame#GateRow { background: %1; border: none; }").arg(background));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return frame;
}

// Canvas positions: the middle of the widget's left side, or its centre.
void place_west(QWidget* widget, int x, int y)
{
    widget->adjustSize();
    widget->move(x, y - widget->height() / 2);
}

void place_centre(QWidget* widget, int x, int y)
{
    widget->adjustSize();
    widget->move(x - widget->width() / 2, y - widget->height() / 2);
}

} // namespace

StartupGate::StartupGate(QWidget* owner, Actions actions, const GatePictures& pictures)
    : QWidget(owner, Qt::Window)
{
    setWindowTitle(qt_text(APP_TITLE) + " v" + qt_text(APP_VERSION));
    // A background of its own, filled by Qt: the Continue button takes it for its corners.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(GATE_BACKGROUND));
    setPalette(palette);
    setAutoFillBackground(true);
    setFixedSize(GATE_WIDTH, GATE_HEIGHT);
    if (const QScreen* screen = this->screen())
        move(position_on(screen->geometry().size()));

    canvas_ = new GateCanvas(this, gate_canvas_items(pictures));
    _build_controls(actions);

    animation_timer_ = new QTimer(this);
    animation_timer_->setSingleShot(true);
    // Qt's default coarse timers may fire a few percent early; the steps keep their pace.
    animation_timer_->setTimerType(Qt::PreciseTimer);
    connect(animation_timer_, &QTimer::timeout, this, [this] { tick(); });
}

void StartupGate::_build_controls(const Actions& actions)
{
    credit_frame_ = row_frame(canvas_, UPPER_PANEL);
    credit_link_ =
        coloured(new LinkLabel(qt_text(MAKER_CREDIT_LINE), actions.open_website, credit_frame_),
                 MUTED_COLOUR, UPPER_PANEL, 11);
    credit_frame_->layout()->addWidget(credit_link_);
    place_west(credit_frame_, 80, 485);

    status_label_ =
        coloured(new QLabel("Loading assets...", canvas_), LINK_COLOUR, LOWER_PANEL, 11, true);
    place_west(status_label_, 78, 545);

    progress_ = new QProgressBar(canvas_);
    set_named_style(progress_, "Horizontal.TProgressbar");
    progress_->setRange(0, PROGRESS_MAXIMUM);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    progress_->setFixedWidth(PROGRESS_LENGTH);
    place_west(progress_, 78, 575);

    terms_box_ = new PrettyCheckBox("I agree to the Terms of Use", canvas_, QColor(LOWER_PANEL));
    terms_box_->setFont(theme_font(10, true));
    connect(terms_box_, &QCheckBox::toggled, this, [this](bool on) {
        accepted_ = on;
        update_continue_state();
    });
    place_west(terms_box_, 520, 535);

    links_frame_ = row_frame(canvas_, LOWER_PANEL);
    terms_link_ = coloured(new LinkLabel("Terms", actions.show_terms, links_frame_), LINK_COLOUR,
                           LOWER_PANEL, 10);
    privacy_link_ = coloured(new LinkLabel("Privacy", actions.show_privacy, links_frame_),
                             LINK_COLOUR, LOWER_PANEL, 10);
    links_frame_->layout()->addWidget(terms_link_);
    links_frame_->layout()->addWidget(
        coloured(new QLabel("  \u2022  ", links_frame_), MUTED_COLOUR, LOWER_PANEL, 10));
    links_frame_->layout()->addWidget(privacy_link_);
    place_west(links_frame_, 520, 570);

    // A child of the window itself, not of the canvas: its corners show the window's colour.
    continue_button_ = new RoundedButton(
        this, "Continue", [this] { launch(); }, true, 130, 38);
    continue_button_->configure({.state = "disabled"});
    place_centre(continue_button_, 825, 560);
    continue_button_->raise();
}

bool StartupGate::exec()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    loop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    loop_ = nullptr;
    return launch_;
}

void StartupGate::start_animation() { animation_timer_->start(FIRST_TICK_MS); }

void StartupGate::finish_loading()
{
    while (!progress_done_)
        tick();
}

void StartupGate::tick()
{
    if (progress_done_)
        return;
    progress_->setValue(next_value_);
    if (next_value_ < PROGRESS_MAXIMUM) {
        next_value_ += TICK_STEP;
        animation_timer_->start(TICK_MS);
        return;
    }
    // A step run by hand may come before the armed one, which has nothing left to do.
    animation_timer_->stop();
    progress_done_ = true;
    status_label_->setText("Ready to launch.");
    status_label_->adjustSize();
    update_continue_state();
}

void StartupGate::update_continue_state()
{
    continue_button_->configure({.state = accepted_ && progress_done_ ? "normal" : "disabled"});
}

void StartupGate::launch()
{
    if (!(accepted_ && progress_done_))
        return;
    launch_ = true;
    close();
}

std::optional<int> StartupGate::pending_tick_ms() const
{
    if (!animation_timer_->isActive())
        return std::nullopt;
    return animation_timer_->interval();
}

QPoint StartupGate::position_on(QSize screen)
{
    // A screen smaller than the gate puts it at 0, whichever way the division rounds.
    return {std::max(0, (screen.width() - GATE_WIDTH) / 2),
            std::max(0, (screen.height() - GATE_HEIGHT) / 2)};
}

void StartupGate::closeEvent(QCloseEvent* event)
{
    // A closed gate animates no further.
    animation_timer_->stop();
    QWidget::closeEvent(event);
    if (loop_)
        loop_->quit();
}

} // namespace vantelle
