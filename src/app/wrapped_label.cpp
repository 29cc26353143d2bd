/*
 * Sizes a word-wrapping plain-text label to its longest line, capped at wrap_width_. Its height is
 * measured as if it wrapped no wider than that cap.
 */
#include "app/wrapped_label.h"

#include <algorithm>

namespace vantelle {

WrappedLabel::WrappedLabel(const QString& text, int wrap_width, QWidget* parent)
    : QLabel(text, parent), wrap_width_(wrap_width)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMaximumWidth(wrap_width);
}

QSize WrappedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    int longest = 0;
    for (const QString& line : text().split('\n'))
        longest = std::max(longest, metrics.horizontalAdvance(line));
    // Example: lines of 80 and 130 pixels with a wrap width of 100 ask for 100; with 300, for 131.
    const int width = std::min(wrap_width_, longest + 1);
    if (text().isEmpty())
        return {0, metrics.height()};
    return {width, heightForWidth(width)};
}

int WrappedLabel::heightForWidth(int width) const
{
    return QLabel::heightForWidth(std::min(width, wrap_width_));
}

} // namespace vantelle
