#pragma once

#include <QColor>
#include <QKeyEvent>
#include <QPolygonF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace vantelle {

// The program's push button: a rounded face drawn by hand, so it looks the same on every desktop.
// A press followed by a release anywhere runs the command. Tab reaches it (a click does not move
// the focus, so the keys the window binds keep working after a click); focused, it shows a ring,
// Space runs the command on release as a press does, Enter and Return at once.
class RoundedButton : public QWidget {
    Q_OBJECT
public:
    using Command = std::function<void()>;

    // What configure() changes; fields without a value stay as they are.
    struct Options {
        std::optional<QString> state = {}; // "disabled" disables, any other text enables
        std::optional<Command> command = {};
        std::optional<QString> text = {};
    };

    // width 0 sizes the button by its caption: max(108, 8 * characters + 34).
    RoundedButton(QWidget* parent, const QString& text, Command command = {}, bool accent = false,
                  int width = 0, int height = 38);

    // Applies the state, then the command, then the caption, redrawing at rest after the state
    // and after the caption. The width never follows a new caption.
    void configure(const Options& options);

    const QString& text() const { return text_; }
    bool disabled() const { return disabled_; }
    bool accent() const { return accent_; }
    // The face colour of the look drawn last.
    QColor face() const { return face_; }
    // The colour painted around the rounded face.
    QColor background() const { return background_; }

    QSize sizeHint() const override { return {w_, h_}; }

    // Whether the button itself acts on this key while it has the focus.
    bool takes_key(const QKeyEvent& key) const;

    // Lets a layout narrow the button down to `narrowest` when its cell is narrower than the
    // button's width; the face and the caption then follow the width it gets.
    void allow_narrowing(int narrowest);

    // The closed outline through twelve points, each corner smoothed into a quadratic curve of
    // 24 line steps that starts r / 2 before the corner and ends r / 2 after it.
    static QPolygonF rounded_rect(double x1, double y1, double x2, double y2, double r);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void _draw(const QColor& colour);
    void _press();
    void _release();

    QString text_;
    Command command_;
    bool accent_ = false;
    bool disabled_ = false;
    int w_ = 0;
    int h_ = 38;
    QColor normal_, hover_, down_, fg_;
    QColor off_{"#30384d"};
    int radius_ = 10;
    bool _pressed = false;
    QColor face_;
    QColor background_;
};

} // namespace vantelle
