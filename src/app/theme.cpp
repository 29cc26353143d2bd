#include "app/theme.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace vantelle {

namespace {

// Widgets carry their style name in this property; the sheet selects on it.
constexpr const char* STYLE_PROPERTY = "themeStyle";

// The three push button styles are not used by the main window, whose buttons are all
// RoundedButtons, but secondary windows may use plain push buttons with the same colours.
const char* const STYLE_SHEET = R"(
QMainWindow#Vantelle, QFrame[themeStyle="TFrame"] { background: #11131a; border: none; }
QFrame[themeStyle="Card.TFrame"] { background: #1b2030; border: none; }
QLabel[themeStyle="TLabel"] { background: #11131a; color: #f2f5ff; font: 10pt "Segoe UI"; }
QLabel[themeStyle="Card.TLabel"] { background: #1b2030; color: #f2f5ff; font: 10pt "Segoe UI"; }
QLabel[themeStyle="Muted.TLabel"] { background: #1b2030; color: #aab4ce; font: 9pt "Segoe UI"; }
QLabel[themeStyle="Footer.TLabel"] {
    background: #1b2030; color: #ffffff; font: bold 9pt "Segoe UI"; }
QLabel[themeStyle="Warning.TLabel"] {
    background: #1b2030; color: #ff6b6b; font: bold 9pt "Segoe UI"; }
QLabel[themeStyle="Title.TLabel"] {
    background: #11131a; color: #ffffff; font: bold 23pt "Segoe UI"; }
QPushButton[themeStyle="TButton"] {
    background: #2b344b; color: #f2f5ff; font: bold 10pt "Segoe UI";
    padding: 9px 14px; border: none; }
QPushButton[themeStyle="TButton"]:hover { background: #3a4663; }
QPushButton[themeStyle="Accent.TButton"] {
    background: #4777ff; color: #ffffff; font: bold 10pt "Segoe UI";
    padding: 10px 16px; border: none; }
QPushButton[themeStyle="Accent.TButton"]:hover { background: #6690ff; }
QPushButton[themeStyle="Danger.TButton"] {
    background: #633247; color: #ffffff; font: bold 10pt "Segoe UI"; padding: 8px 13px; }
QComboBox[themeStyle="TCombobox"] { padding: 5px; }
QAbstractSpinBox[themeStyle="TSpinbox"] { padding: 5px; }
QProgressBar[themeStyle="Horizontal.TProgressbar"] {
    background: #0b0d12; border: none; min-height: 15px; max-height: 15px; }
QProgressBar[themeStyle="Horizontal.TProgressbar"]::chunk { background: #4777ff; }
QScrollArea[themeStyle="Card.TFrame"] { background: #1b2030; border: none; }
QScrollArea[themeStyle="Card.TFrame"] > QWidget#qt_scrollarea_viewport { background: #1b2030; }
QMenuBar { background: #11131a; color: #f2f5ff; font: 9pt "Segoe UI"; }
QMenuBar::item:selected { background: #2b344b; }
QMenu { background: #1b2030; color: #f2f5ff; border: 1px solid #343b52; font: 9pt "Segoe UI"; }
QMenu::item { padding: 5px 24px 5px 16px; }
QMenu::item:selected { background: #4777ff; }
QMenu::item:disabled { color: #6b7390; }
QMenu::separator { height: 1px; background: #343b52; margin: 4px 8px; }
)";

} // namespace

void build_theme(QApplication& app)
{
    // Without Fusion the platform style would decide the look of boxes and bars; when it is
    // missing the current style stays and the sheet still applies.
    if (QStyle* fusion = QStyleFactory::create("Fusion"))
        app.setStyle(fusion);
    // Windows has Segoe UI; where it is missing, the nearest font by name can be a poor pick:
    // under Wine it is a maths font whose line box is four times too tall, which pushes the
    // text of every text box out of sight. Tahoma (Wine's own) and DejaVu Sans come first.
    QFont::insertSubstitutions(THEME_FONT_FAMILY, {"Tahoma", "DejaVu Sans"});
    app.setFont(theme_font(9));
    app.setStyleSheet(STYLE_SHEET);
}

QFrame* themed_frame(QWidget* parent, const QString& style)
{
    auto* frame = new QFrame(parent);
    set_named_style(frame, style);
    return frame;
}

QLabel* themed_label(QWidget* parent, const QString& text, const QString& style)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    set_named_style(label, style);
    return label;
}

void set_named_style(QWidget* widget, const QString& style)
{
    widget->setProperty(STYLE_PROPERTY, style);
    // Property selectors are only re-evaluated on a fresh polish.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

QString named_style(const QWidget* widget) { return widget->property(STYLE_PROPERTY).toString(); }

QFont theme_font(int points, bool bold)
{
    QFont font(THEME_FONT_FAMILY, points);
    font.setBold(bold);
    return font;
}

void set_own_font(QWidget* widget, int points, bool bold)
{
    widget->setStyleSheet(QString("font: %1 %2pt \"%3\";")
                              .arg(bold ? "bold" : "normal")
                              .arg(points)
                              .arg(THEME_FONT_FAMILY));
}

} // namespace vantelle
