#pragma once

#include "app/gate_canvas.h"

#include <QPoint>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

class QEventLoop;
class QLabel;
class QProgressBar;
class QTimer;

namespace vantelle {

class LinkLabel;
class PrettyCheckBox;
class RoundedButton;

// The splash window that opens at every start: title art, a short loading animation and the
// "I agree to the Terms of Use" box. "Continue" is enabled only once the animation has finished
// and the box is ticked; acceptance is not remembered between runs.
class StartupGate : public QWidget {
    Q_OBJECT
public:
    // What the gate's links run.
    struct Actions {
        std::function<void()> show_terms;
        std::function<void()> show_privacy;
        std::function<void()> open_website;
    };

    // Builds the gate hidden, unticked, its bar at 0 and the animation not yet armed.
    StartupGate(QWidget* owner, Actions actions, const GatePictures& pictures);

    // Shows the gate modal to the whole application and waits in a nested event loop until it
    // closes. True exactly when "Continue" closed it; false for any other close.
    bool exec();

    // Arms the loading animation: the first tick 150 ms from now, each further one 18 ms after
    // the one before.
    void start_animation();
    // One step of the loading animation, now: the bar shows 0 on the first step and 2 more on
    // each after it; below 100 the next step is armed, at 100 the gate is ready to launch.
    // Does nothing once ready.
    void tick();
    // Runs the loading animation to its end at once, as tests and pictures of the gate want it.
    void finish_loading();
    // Enables "Continue" exactly when the box is ticked and the animation has finished.
    void update_continue_state();
    // The command of "Continue": in the ready and accepted state it records the launch and
    // closes the gate; otherwise it does nothing.
    void launch();

    bool accepted() const { return accepted_; }
    bool progress_done() const { return progress_done_; }
    bool launched() const { return launch_; }
    // The delay of the armed animation step, if one is armed.
    std::optional<int> pending_tick_ms() const;

    GateCanvas* canvas() const { return canvas_; }
    QWidget* credit_frame() const { return credit_frame_; }
    LinkLabel* credit_link() const { return credit_link_; }
    QLabel* status_label() const { return status_label_; }
    QProgressBar* progress_bar() const { return progress_; }
    PrettyCheckBox* terms_box() const { return terms_box_; }
    QWidget* links_frame() const { return links_frame_; }
    LinkLabel* terms_link() const { return terms_link_; }
    LinkLabel* privacy_link() const { return privacy_link_; }
    RoundedButton* continue_button() const { return continue_button_; }

    // Top-left corner of the gate on a screen of this size: centred, but never above or left
    // of the screen.
    static QPoint position_on(QSize screen);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void _build_controls(const Actions& actions);

    GateCanvas* canvas_ = nullptr;
    QWidget* credit_frame_ = nullptr;
    LinkLabel* credit_link_ = nullptr;
    QLabel* status_label_ = nullptr;
    QProgressBar* progress_ = nullptr;
    PrettyCheckBox* terms_box_ = nullptr;
    QWidget* links_frame_ = nullptr;
    LinkLabel* terms_link_ = nullptr;
    LinkLabel* privacy_link_ = nullptr;
    RoundedButton* continue_button_ = nullptr;
    QTimer* animation_timer_ = nullptr;
    QEventLoop* loop_ = nullptr;
    int next_value_ = 0;
    bool accepted_ = false;
    bool progress_done_ = false;
    bool launch_ = false;
};

} // namespace vantelle
