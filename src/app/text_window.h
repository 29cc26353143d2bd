#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace vantelle {

class RoundedButton;

// A window that shows a long read-only text under its title, such as the Terms of Use: the text
// wraps at the window's width and scrolls, and "Close" destroys the window. Not modal; the
// parent owns it, so it closes with the parent.
class TextWindow : public QWidget {
    Q_OBJECT
public:
    TextWindow(QWidget* parent, const QString& title, const QString& body);

    QLabel* heading() const { return heading_; }
    QPlainTextEdit* text_box() const { return text_box_; }
    RoundedButton* close_button() const { return close_button_; }

private:
    QLabel* heading_ = nullptr;
    QPlainTextEdit* text_box_ = nullptr;
    RoundedButton* close_button_ = nullptr;
};

} // namespace vantelle
