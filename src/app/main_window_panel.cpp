#include "app/checkbox.h"
#include "app/column_scroll_area.h"
#include "app/flow_layout.h"
#include "app/main_window.h"
#include "app/qt_helpers.h"
#include "app/setting_hints.h"
#include "app/text_spin_box.h"
#include "app/theme.h"
#include "app/wrapped_label.h"
#include "atlas/atlas_builder.h"
#include "base/constants.h"
#include "selection/frame_selection.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <exception>
#include <iterator>

namespace vantelle {

namespace {

// Columns of the panel grid: label, the 8-pixel gap before a control, the control.
constexpr int LABEL_COLUMN = 0;
constexpr int CONTROL_COLUMN = 2;
constexpr int COLUMN_SPAN = 3;
constexpr int WIDE_BUTTON = 360;
constexpr int NARROWEST_WIDE_BUTTON = 200; // still holds the longer caption
// Natural width of the panel's view, close to the preview's natural size.
constexpr int PANEL_VIEW_WIDTH = 378;

// The panel takes exactly the view's width. The main area keeps the view as wide as the rows
// need; only a window too narrow for both columns at their narrowest cuts them at the edge.
class PanelFrame : public QFrame {
public:
    using QFrame::QFrame;

    QSize minimumSizeHint() const override { return {0, QFrame::minimumSizeHint().height()}; }
};

// The eleven text settings whose every write schedules a refresh; the video sampling rate,
// which no control shows, is not among them.
constexpr Vantelle::TextSetting OBSERVED_SETTINGS[] = {&ExportSettings::start_var,
                                                       &ExportSettings::end_var,
                                                       &ExportSettings::size_var,
                                                       &ExportSettings::columns_var,
                                                       &ExportSettings::fps_var,
                                                       &ExportSettings::face_var,
                                                       &ExportSettings::script_type_var,
                                                       &ExportSettings::cull_mode_var,
                                                       &ExportSettings::cull_every_var,
                                                       &ExportSettings::dup_threshold_var,
                                                       &ExportSettings::max_frames_per_atlas_var};

QStringList texts(const auto& values)
{
    QStringList list;
    for (const auto& value : values) {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, int>)
            list << QString::number(value);
        else
            list << qt_text(value);
    }
    return list;
}

QLabel* heading(QWidget* parent, const QString& text, int points)
{
    QLabel* label = themed_label(parent, text, "Card.TLabel");
    set_own_font(label, points, true);
    return label;
}

} // namespace

QScrollArea* Vantelle::_build_settings_panel()
{
    auto* panel = new PanelFrame();
    set_named_style(panel, "Card.TFrame");
    auto* grid = new QGridLayout(panel);
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    grid->setContentsMargins(14, 14, 14, 14);
    grid->setSpacing(0);
    grid->setColumnMinimumWidth(1, 8);
    grid->setColumnStretch(CONTROL_COLUMN, 1);

    _fill_settings_rows(grid);
    // Taller views leave the spare height under the last row.
    grid->setRowStretch(grid->rowCount(), 1);
    auto* scroll = new ColumnScrollArea(panel, Qt::ScrollBarAlwaysOn, PANEL_VIEW_WIDTH);
    // The wheel anywhere over the panel scrolls it (over a choice or spin box without focus too:
    // the window's event filter passes it on). The bar's actions are the user's own scrolling,
    // which a scroll back after work must not undo.
    connect(scroll->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
        if (work_.running())
            panel_scrolled_by_user_ = true;
    });
    return scroll;
}

void Vantelle::_fill_settings_rows(QGridLayout* grid)
{
    QWidget* panel = grid->parentWidget();
    using S = ExportSettings;

    pad_row(grid, 0, 0, 10);
    grid->addWidget(heading(panel, "Export settings", 15), 1, LABEL_COLUMN, 1, COLUMN_SPAN,
                    Qt::AlignLeft);
    const auto combo_in = [grid](int row) {
        return qobject_cast<QComboBox*>(
            grid->itemAtPosition(3 * row + 1, CONTROL_COLUMN)->widget());
    };
    int row = _combo(grid, 1, "Start frame", &S::start_var, {"0"});
    start_combo = combo_in(1);
    row = _combo(grid, row, "End frame", &S::end_var, {"0"});
    end_combo = combo_in(2);
    row = _combo(grid, row, "Atlas size", &S::size_var, texts(SUPPORTED_ATLAS_SIZES));
    // Both change the layout, so like splitting they recompute at once.
    const auto layout_check = [&](const QString& text, BoolSetting setting) {
        pad_row(grid, row, 0, 5);
        grid->addWidget(_pretty_checkbox(panel, text, setting, [this] { update_estimate(); }),
                        3 * row + 1, CONTROL_COLUMN, Qt::AlignLeft);
        return row + 1;
    };
    row = layout_check("Power-of-two atlas height", &S::pot_height_var);
    row = _combo(grid, row, "Columns", &S::columns_var, texts(SUPPORTED_COLUMNS));
    row = layout_check("Keep motion", &S::keep_motion_var);
    // The aids change no figure of the estimate, so they recompute nothing.
    const auto aid_check = [&](const QString& text, BoolSetting setting) {
        pad_row(grid, row, 0, 5);
        PrettyCheckBox* check = _pretty_checkbox(panel, text, setting);
        // Their captions are long: they take the label column too, as splitting does.
        grid->addWidget(check, 3 * row + 1, LABEL_COLUMN, 1, COLUMN_SPAN, Qt::AlignLeft);
        ++row;
        return check;
    };
    aid_check("Pixel art (sharp scaling)", &S::sharp_scaling_var);
    aid_check("Bleed colour into transparency", &S::bleed_var);
    row = _spin(grid, row, "Cell padding", &S::cell_padding_var, 0, MAX_CELL_PADDING);
    opaque_check = aid_check("Opaque atlas", &S::opaque_atlas_var);
    control_syncs_.push_back([this] { _offer_opaque_atlas(); });

    pad_row(grid, row, 14, 4);
    grid->addWidget(heading(panel, "Cull frames", 12), 3 * row + 1, LABEL_COLUMN, 1, COLUMN_SPAN,
                    Qt::AlignLeft);
    row = _combo(grid, row + 1, "Mode", &S::cull_mode_var, texts(CULL_MODES));
    row = _spin(grid, row, "Every X", &S::cull_every_var, 1, 30);
    row = _spin(grid, row, "Duplicate threshold", &S::dup_threshold_var, 0, 50);

    pad_row(grid, row, 14, 4);
    grid->addWidget(heading(panel, "Scripts to generate", 12), 3 * row + 1, LABEL_COLUMN, 1,
                    COLUMN_SPAN, Qt::AlignLeft);
    row = _spin(grid, row + 1, "FPS / LSL speed", &S::fps_var, 1, 120);
    row = _combo(grid, row, "SL face", &S::face_var, texts(SL_FACES));
    row = _combo(grid, row, "Script type", &S::script_type_var, texts(SCRIPT_TYPES));

    QFrame* checks = themed_frame(panel, "Card.TFrame");
    // A narrow panel puts them on two lines.
    auto* check_row = new FlowLayout(checks, 12, 4);
    check_row->addWidget(_pretty_checkbox(checks, "Basic loop", &S::script_basic_var));
    check_row->addWidget(_pretty_checkbox(checks, "Ping-pong", &S::script_pingpong_var));
    check_row->addWidget(_pretty_checkbox(checks, "One-shot", &S::script_oneshot_var));
    pad_row(grid, row, 0, 4);
    grid->addWidget(checks, 3 * row + 1, LABEL_COLUMN, 1, COLUMN_SPAN);
    ++row;

    pad_row(grid, row, 14, 4);
    grid->addWidget(heading(panel, "Multi-atlas", 12), 3 * row + 1, LABEL_COLUMN, 1, COLUMN_SPAN,
                    Qt::AlignLeft);
    ++row;
    pad_row(grid, row, 0, 6);
    // Splitting changes the atlas count, so it recomputes at once rather than at idle time.
    grid->addWidget(_pretty_checkbox(panel, "Split into multiple atlases", &S::split_var,
                                     [this] { update_estimate(); }),
                    3 * row + 1, LABEL_COLUMN, 1, COLUMN_SPAN, Qt::AlignLeft);
    row = _spin(grid, row + 1, "Max frames per atlas", &S::max_frames_per_atlas_var, 1, 512);

    // A panel narrower than the two wide buttons narrows them to its width.
    const auto wide_button = [&](const QString& text, RoundedButton::Command command, bool accent,
                                 int above) {
        RoundedButton* button =
            _rounded_button(panel, text, std::move(command), accent, WIDE_BUTTON);
        button->allow_narrowing(NARROWEST_WIDE_BUTTON);
        pad_row(grid, row, above, 0);
        grid->addWidget(button, 3 * row + 1, LABEL_COLUMN, 1, COLUMN_SPAN, Qt::AlignHCenter);
        ++row;
    };
    wide_button(
        "Export PNG Atlas + LSL", [this] { export_assets(); }, true, 14);
    wide_button(
        "Batch Process GIFs", [this] { batch_process(); }, false, 8);
    // The bar, with the button that stops the work beside it while work runs.
    QFrame* work_row = themed_frame(panel, "Card.TFrame");
    auto* work_layout = new QHBoxLayout(work_row);
    work_layout->setContentsMargins(0, 0, 0, 0);
    work_layout->setSpacing(8);
    progress = new QProgressBar(work_row);
    set_named_style(progress, "Horizontal.TProgressbar");
    progress->setTextVisible(false);
    progress->setRange(0, 1);
    progress->setValue(0);
    work_layout->addWidget(progress, 1);
    // Lower than the other buttons, so the bar's row does not grow while it shows.
    cancel_button = new RoundedButton(
        work_row, "Cancel", [this] { cancel_work(); }, false, 0, 30);
    cancel_button->hide();
    work_layout->addWidget(cancel_button);
    pad_row(grid, row, 14, 0);
    grid->addWidget(work_row, 3 * row + 1, LABEL_COLUMN, 1, COLUMN_SPAN);
    ++row;
    work_label = new WrappedLabel(QString(), WIDE_BUTTON, panel);
    set_named_style(work_label, "Card.TLabel");
    work_label->hide();
    pad_row(grid, row, 6, 0);
    grid->addWidget(work_label, 3 * row + 1, LABEL_COLUMN, 1, COLUMN_SPAN, Qt::AlignLeft);
}

int Vantelle::_combo(QGridLayout* grid, int row, const QString& label, TextSetting setting,
                     const QStringList& values)
{
    QWidget* parent = grid->parentWidget();
    auto* caption = new QLabel(label, parent);
    set_named_style(caption, "Card.TLabel");
    auto* box = new QComboBox(parent);
    set_named_style(box, "TCombobox");
    box->setEditable(false);
    box->addItems(values);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    box->setFocusPolicy(Qt::StrongFocus); // a passing wheel must not take the focus
    // The box shows the setting; a text that is not among the choices shows as blank.
    const auto show = [this, box, setting] {
        box->setCurrentIndex(box->findText(qt_text(studio_.settings.*setting)));
    };
    show();
    control_syncs_.push_back(show);
    // A pick writes the setting (which schedules a refresh) and, like every pick, schedules one
    // of its own, also when the same entry is picked again.
    connect(box, &QComboBox::activated, this, [this, box, setting](int index) {
        studio_.settings.*setting = box->itemText(index).toStdString();
        _setting_written(setting);
        schedule_refresh();
    });
    caption->setToolTip(setting_hint(label));
    box->setToolTip(setting_hint(label));
    pad_row(grid, row, 5, 5);
    grid->addWidget(caption, 3 * row + 1, LABEL_COLUMN, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(box, 3 * row + 1, CONTROL_COLUMN);
    return row + 1;
}

int Vantelle::_spin(QGridLayout* grid, int row, const QString& label, TextSetting setting, int low,
                    int high)
{
    QWidget* parent = grid->parentWidget();
    auto* caption = new QLabel(label, parent);
    set_named_style(caption, "Card.TLabel");
    auto* spin = new TextSpinBox(low, high, parent);
    set_named_style(spin, "TSpinbox");
    spin->setFocusPolicy(Qt::StrongFocus);
    const auto show = [this, spin, setting] {
        spin->set_text_value(qt_text(studio_.settings.*setting));
    };
    show();
    control_syncs_.push_back(show);
    connect(spin, &TextSpinBox::text_edited, this, [this, setting](const QString& text) {
        studio_.settings.*setting = text.toStdString();
        _setting_written(setting);
    });
    caption->setToolTip(setting_hint(label));
    spin->setToolTip(setting_hint(label));
    pad_row(grid, row, 5, 5);
    grid->addWidget(caption, 3 * row + 1, LABEL_COLUMN, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(spin, 3 * row + 1, CONTROL_COLUMN);
    return row + 1;
}

PrettyCheckBox* Vantelle::_pretty_checkbox(QWidget* parent, const QString& text,
                                           BoolSetting setting, std::function<void()> command)
{
    auto* check = new PrettyCheckBox(text, parent);
    check->setToolTip(setting_hint(text));
    const auto show = [this, check, setting] { check->setChecked(studio_.settings.*setting); };
    show();
    control_syncs_.push_back(show);
    connect(check, &QCheckBox::clicked, this, [this, setting, command](bool on) {
        studio_.settings.*setting = on;
        if (command)
            command();
        _request_in_world();
    });
    return check;
}

void Vantelle::_offer_opaque_atlas()
{
    // Culling only drops frames, so an opaque range is an opaque selection; the range alone is
    // read here, cheaply, where duplicate removal would compare pictures.
    bool opaque = false;
    if (!studio_.frames.empty()) {
        ExportSettings range = studio_.settings;
        range.cull_mode_var = CULL_NONE;
        try {
            opaque =
                every_frame_opaque(selected_source_frames(studio_.frames, range, studio_.crop_box));
        } catch (const std::exception&) {
            opaque = false; // a range that is not one offers nothing
        }
    }
    opaque_check->setEnabled(opaque);
}

void Vantelle::_setting_written(TextSetting setting)
{
    if (std::find(std::begin(OBSERVED_SETTINGS), std::end(OBSERVED_SETTINGS), setting) !=
        std::end(OBSERVED_SETTINGS))
        schedule_refresh();
    // Every setting shapes the export, also those no estimate figure shows.
    _request_in_world();
}

void Vantelle::set_setting(TextSetting setting, const QString& text)
{
    studio_.settings.*setting = text.toStdString();
    sync_controls();
    _setting_written(setting);
}

void Vantelle::set_setting(BoolSetting setting, bool on)
{
    studio_.settings.*setting = on;
    sync_controls();
    _request_in_world();
}

void Vantelle::sync_controls()
{
    for (const std::function<void()>& show : control_syncs_)
        show();
}

void Vantelle::_set_up_change_propagation() { qApp->installEventFilter(this); }

} // namespace vantelle
