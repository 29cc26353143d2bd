#pragma once

#include <QFont>
#include <QString>

class QApplication;
class QFrame;
class QLabel;
class QWidget;

namespace vantelle {

inline constexpr const char* WINDOW_BACKGROUND = "#11131a";
inline constexpr const char* CARD_BACKGROUND = "#1b2030";
inline constexpr const char* THEME_FONT_FAMILY = "Segoe UI";
// The outline a control that has the keyboard focus shows.
inline constexpr const char* FOCUS_RING_COLOUR = "#b9ccff";

// Puts the application on the Fusion style and installs the one style sheet that defines every
// named style (TFrame, Card.TFrame, Card.TLabel, Muted.TLabel, Warning.TLabel, ...).
void build_theme(QApplication& app);

// Gives a widget one of the named styles. Re-polishes it, so a later change shows at once.
void set_named_style(QWidget* widget, const QString& style);
QString named_style(const QWidget* widget);

// A font of the theme's single family; where "Segoe UI" is absent, the substitutes build_theme
// names stand in for it.
QFont theme_font(int points, bool bold = false);

// Gives a label a font of its own over the font of its named style (the panel's headings).
void set_own_font(QWidget* widget, int points, bool bold);

// A frame, and a plain-text label, in one of the named styles.
QFrame* themed_frame(QWidget* parent, const QString& style);
QLabel* themed_label(QWidget* parent, const QString& text, const QString& style);

} // namespace vantelle
