#include "app/checkbox.h"
#include "app/column_scroll_area.h"
#include "app/flow_layout.h"
#include "app/in_world_view.h"
#include "app/link_label.h"
#include "app/main_area.h"
#include "app/main_window.h"
#include "app/qt_helpers.h"
#include "app/resource_path.h"
#include "app/theme.h"
#include "app/wrapped_label.h"
#include "atlas/estimate.h"
#include "base/constants.h"
#include "base/maker.h"
#include "imaging/image_ops.h"
#include "preview/preview_canvas.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace vantelle {

namespace {

constexpr int STATUS_WRAP = 650;
constexpr int TITLE_ICON_SIDE = 34;
const char* const FOOTER_DISCLAIMER =
    "Secondlife is a trademark of Linden Research, Inc. Vantelle is an independent third-party "
    "tool and is not affiliated with or endorsed by Linden Research, Inc.";
const char* const LINK_SEPARATOR = "  \u2022  ";

// The program icon shrunk into the title bar's square with Lanczos, never enlarged; a missing
// or unreadable icon gives a null pixmap and the title stands alone.
QPixmap title_icon()
{
    const QImage icon(qt_path(resource_path("app_icon.png")));
    if (icon.isNull())
        return {};
    const Image small = shrink_to_fit(image_from_qimage(icon), TITLE_ICON_SIDE, TITLE_ICON_SIDE,
                                      ResampleFilter::Lanczos);
    return QPixmap::fromImage(to_qimage(small));
}

// The left card. Its scroll area makes it as tall as the height it reports for its width and
// scrolls beyond: that is the height with the preview at its smallest, so the preview gives up
// its height before the card scrolls.
class CardFrame : public QFrame {
public:
    using QFrame::QFrame;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return layout()->totalMinimumHeightForWidth(width);
    }
};

// The Open button and the file's name. It asks for room for a short name only, so a long one
// does not push the controls beside it onto a line of their own; the toolbar gives it whatever
// its line leaves, and the name is cut where that ends.
class ToolbarHead : public QFrame {
public:
    using QFrame::QFrame;

    QSize sizeHint() const override
    {
        const QSize natural = QFrame::sizeHint();
        return {std::min(natural.width(), NAME_ROOM + OPEN_BUTTON_WIDTH), natural.height()};
    }

    static constexpr int OPEN_BUTTON_WIDTH = 150;
    static constexpr int NAME_ROOM = 180;
};

} // namespace

void Vantelle::_build_ui()
{
    _build_menu();
    auto* outer = themed_frame(this, "TFrame");
    auto* outer_layout = new QVBoxLayout(outer);
    outer_layout->setContentsMargins(16, 16, 16, 16);
    outer_layout->setSpacing(0);
    outer_layout->addWidget(_build_title_bar(), 0, Qt::AlignLeft);
    outer_layout->addSpacing(8);
    auto* main_area = new MainArea(outer);
    // The card scrolls only when even a preview at its smallest leaves it too tall.
    card_scroll_ = new ColumnScrollArea(_build_left_card(), Qt::ScrollBarAsNeeded);
    card_scroll_->setObjectName("card_column");
    settings_scroll_ = _build_settings_panel();
    settings_scroll_->setObjectName("settings_panel");
    main_area->set_columns(card_scroll_, settings_scroll_);
    outer_layout->addWidget(main_area, 1);
    setCentralWidget(outer);
    // Tabbing into a control below the fold of its column brings it into view.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { _scroll_to_focus(now); });
    _set_up_change_propagation();
}

QWidget* Vantelle::_build_title_bar()
{
    auto* bar = themed_frame(nullptr, "TFrame");
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (const QPixmap icon = title_icon(); !icon.isNull()) {
        auto* picture = new QLabel(bar);
        picture->setPixmap(icon);
        picture->setStyleSheet(QString("background: %1;").arg(WINDOW_BACKGROUND));
        layout->addWidget(picture);
        layout->addSpacing(10);
    }
    layout->addWidget(themed_label(bar, qt_text(APP_TITLE), "Title.TLabel"));
    return bar;
}

QWidget* Vantelle::_build_left_card()
{
    auto* card = new CardFrame();
    set_named_style(card, "Card.TFrame");
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(14, 14, 14, 14);
    grid->setSpacing(0);
    grid->setColumnStretch(0, 1);

    auto* toolbar = themed_frame(card, "Card.TFrame");
    // The in-world controls sit at the right end, or on a line of their own in a narrow card.
    auto* tools = new FlowLayout(toolbar, 12, 8);
    tools->set_stretch_first(true);
    auto* head = new ToolbarHead(toolbar);
    set_named_style(head, "Card.TFrame");
    auto* head_row = new QHBoxLayout(head);
    head_row->setContentsMargins(0, 0, 0, 0);
    head_row->setSpacing(0);
    head_row->addWidget(_rounded_button(
        head, "Open GIF / Video", [this] { open_source(); }, true, ToolbarHead::OPEN_BUTTON_WIDTH));
    head_row->addSpacing(12);
    file_label = themed_label(head, "Drop or open a Gif or Video", "Card.TLabel");
    // A long file name is cut at the card's edge rather than widening the card.
    file_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head_row->addWidget(file_label, 1);
    tools->addWidget(head);
    tools->start_tail();
    _build_in_world_controls(toolbar, tools);
    grid->addWidget(toolbar, 1, 0);

    preview_canvas = new PreviewCanvas(card);
    preview_canvas->on_wheel = [this](int delta) { on_mousewheel_scrub(delta); };
    preview_canvas->on_press = [this](QPoint p, Qt::KeyboardModifiers modifiers) {
        on_crop_mouse_down(p, modifiers);
    };
    preview_canvas->on_drag = [this](QPoint p) { on_crop_mouse_drag(p); };
    preview_canvas->on_release = [this](QPoint p) { on_crop_mouse_up(p); };
    preview_canvas->cursor_at = [this](QPoint p, Qt::KeyboardModifiers modifiers) {
        return crop_cursor_at(p, modifiers);
    };
    preview_canvas->on_resize = [this] { show_preview_frame(); };
    _build_crop_menu();
    // The preview takes the card's spare height and width, and gives up height first.
    pad_row(grid, 1, 12, 8);
    grid->addWidget(preview_canvas, 4, 0);
    grid->setRowStretch(4, 1);

    grid->addWidget(_build_play_bar(card), 7, 0);
    grid->addWidget(in_world_view->line, 10, 0);

    info_label = themed_label(card, EMPTY_INFO_TEXT, "Card.TLabel");
    // A narrow card (a small window on a scaled-up display) breaks the line rather than widen.
    info_label->setWordWrap(true);
    pad_row(grid, 4, 8, 4);
    grid->addWidget(info_label, 13, 0);

    estimate_label = new WrappedLabel(ESTIMATE_PLACEHOLDER, STATUS_WRAP, card);
    set_named_style(estimate_label, "Card.TLabel");
    warning_label = new WrappedLabel(QString(), STATUS_WRAP, card);
    set_named_style(warning_label, "Warning.TLabel");
    // The warning comes and goes as a crop drag changes the cells; the room it takes is kept,
    // so the preview does not resize under the pointer. Its texts take three lines.
    warning_label->setMinimumHeight(3 * QFontMetrics(warning_label->font()).lineSpacing());
    pad_row(grid, 5, 0, 2);
    grid->addWidget(estimate_label, 16, 0, Qt::AlignLeft);
    pad_row(grid, 6, 0, 4);
    grid->addWidget(warning_label, 19, 0, Qt::AlignLeft);

    pad_row(grid, 8, 0, 8);
    grid->addWidget(_build_bottom_bar(card), 25, 0);
    return card;
}

QWidget* Vantelle::_build_play_bar(QWidget* card)
{
    auto* bar = themed_frame(card, "Card.TFrame");
    // On one line when the card is wide enough, range buttons at the right end; a narrow card
    // stacks them rather than cutting them off.
    auto* layout = new FlowLayout(bar, 8, 8);
    // These three go on working while a source loads, over the frames decoded so far.
    playback_buttons_ = {
        _rounded_button(
            bar, "\u25C0 Previous", [this] { manual_previous_frame(); }, false, 120),
        _rounded_button(
            bar, "Play / Pause", [this] { toggle_preview(); }, true, 125),
        _rounded_button(
            bar, "Next \u25B6", [this] { manual_next_frame(); }, false, 105)};
    for (QWidget* button : playback_buttons_)
        layout->addWidget(button);
    layout->start_tail();
    layout->addWidget(_rounded_button(
        bar, "Use as Start", [this] { use_current_as_start(); }, false, 120));
    layout->addWidget(_rounded_button(
        bar, "Use as End", [this] { use_current_as_end(); }, false, 115));
    return bar;
}

void Vantelle::_build_in_world_controls(QWidget* toolbar, FlowLayout* tools)
{
    in_world_view = new InWorldView(toolbar);
    // In the preview's own toolbar, where they take no height from the preview.
    tools->addWidget(in_world_view->toggle);
    tools->addWidget(in_world_view->distance_box);
    // The line shows only while the view is on, under the play bar.
    in_world_view->line->setContentsMargins(0, 6, 0, 0);
    connect(in_world_view->toggle, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            _request_in_world();
    });
    connect(in_world_view, &InWorldView::changed, this, [this] {
        show_preview_frame();
        schedule_preview();
    });
}

QWidget* Vantelle::_build_bottom_bar(QWidget* card)
{
    auto* bar = themed_frame(card, "Card.TFrame");
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(2);
    auto* disclaimer = themed_label(bar, FOOTER_DISCLAIMER, "Footer.TLabel");
    disclaimer->setAlignment(Qt::AlignCenter);
    // The one-line disclaimer is wider than the rest of the card; rather than let it widen the
    // card at the settings' expense, it wraps when the card is narrower.
    disclaimer->setWordWrap(true);
    disclaimer->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(disclaimer);
    layout->addSpacing(4);

    auto* links = themed_frame(bar, "Card.TFrame");
    // Centred on one line, or on two in a narrow card.
    auto* row = new FlowLayout(links, 0, 0);
    row->set_centred(true);
    const auto add_link = [&](const QString& text, std::function<void()> action) {
        auto* link = new LinkLabel(text, std::move(action), links);
        link->setTextFormat(Qt::PlainText);
        set_named_style(link, "Footer.TLabel");
        row->addWidget(link);
    };
    const auto add_separator = [&] {
        row->addWidget(themed_label(links, LINK_SEPARATOR, "Footer.TLabel"));
    };
    add_link(qt_text(MAKER_CREDIT_LINE), [] {
        // Whether a browser opened is not looked at.
        QDesktopServices::openUrl(QUrl(qt_text(MAKER_WEBSITE)));
    });
    add_separator();
    add_link("Terms", [this] { show_terms(); });
    add_separator();
    add_link("Privacy", [this] { show_privacy(); });
    add_separator();
    add_link("About", [this] { show_about(); });
    layout->addWidget(links);
    return bar;
}

RoundedButton* Vantelle::_rounded_button(QWidget* master, const QString& text,
                                         RoundedButton::Command command, bool accent, int width)
{
    return new RoundedButton(master, text, std::move(command), accent, width);
}

} // namespace vantelle
