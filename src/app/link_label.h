#pragma once

#include <QLabel>

#include <functional>

namespace vantelle {

// A footer label that runs an action when the left button goes down on it.
class LinkLabel : public QLabel {
public:
    LinkLabel(const QString& text, std::function<void()> on_click, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> on_click_;
};

} // namespace vantelle
