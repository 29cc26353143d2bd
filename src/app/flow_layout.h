#pragma once

#include <QLayout>
#include <QList>

namespace vantelle {

// Lays its widgets out left to right at their own sizes and starts a new line where the next one
// would not fit, so a narrow window stacks a row of buttons instead of cutting it off. While all
// fit on one line, the widgets from the tail on go to the line's right end (as a stretch in a
// row would put them); otherwise each line starts at the left, or every line is centred.
class FlowLayout : public QLayout {
public:
    FlowLayout(QWidget* parent, int spacing_x, int spacing_y);
    ~FlowLayout() override;

    // The widgets added from now on make up the tail.
    void start_tail() { tail_from_ = static_cast<int>(items_.size()); }
    void set_centred(bool centred) { centred_ = centred; }
    // The first widget takes whatever width its line leaves over (as a stretch would), so it
    // can show more of itself than its size hint asks for.
    void set_stretch_first(bool stretch) { stretch_first_ = stretch; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // All on one line.
    QSize sizeHint() const override;
    // As wide as the widest widget, each on a line of its own.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the widgets within `rect` when `apply`; returns the height they take.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int spacing_x_;
    int spacing_y_;
    int tail_from_ = -1;
    bool centred_ = false;
    bool stretch_first_ = false;
};

} // namespace vantelle
