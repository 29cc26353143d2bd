/*
 * Builds a top-level window showing a title over a long read-only text, with a Close button at the
 * bottom right. The constructor does all the work: a card frame fills the window and holds a
 * heading, a dark text box that takes all spare height, and a button bar. The three widgets are
 * kept as members for the header's getters.
 */
#include "app/text_window.h"

#include "app/rounded_button.h"
#include "app/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace vantelle {

namespace {

constexpr int WINDOW_WIDTH = 720;
constexpr int WINDOW_HEIGHT = 560;
constexpr int TEXT_MARGIN = 12;
constexpr int CLOSE_WIDTH = 95;

} // namespace

TextWindow::TextWindow(QWidget* parent, const QString& title, const QString& body)
    : QWidget(parent, Qt::Window)
{
    setObjectName("TextWindow");
    // With this attribute, close() from the button deletes the window instead of only hiding it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    resize(WINDOW_WIDTH, WINDOW_HEIGHT);
    // The object-name selector puts this background on the window itself, not on each child
    // widget.
    setStyleSheet(QString("QWidget#TextWindow { background: %1; }").arg(WINDOW_BACKGROUND));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = themed_frame(this, "Card.TFrame");
    outer->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);

    heading_ = themed_label(content, title, "Card.TLabel");
    set_own_font(heading_, 16, true);
    column->addWidget(heading_, 0, Qt::AlignLeft);
    column->addSpacing(8);

    text_box_ = new QPlainTextEdit(content);
    text_box_->setObjectName("TextBox");
    // The selector keeps the colours off the scroll bar, which stays the theme's own.
    text_box_->setStyleSheet(QString("QPlainTextEdit#TextBox { background: #0b0d12; color: "
                                     "#f2f5ff; border: none; font: 10pt \"%1\"; }")
                                 .arg(THEME_FONT_FAMILY));
    text_box_->setFrameShape(QFrame::NoFrame);
    text_box_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_box_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text_box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lines wrap at the widget's width, so no sideways scrolling is needed. A bar that is always
    // shown keeps that width the same whether the text overflows or not.
    text_box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The margin sits inside the dark box on all four sides, so the scroll bar stays at its edge.
    text_box_->document()->setDocumentMargin(TEXT_MARGIN);
    text_box_->setPlainText(body);
    text_box_->setReadOnly(true);
    column->addWidget(text_box_, 1);
    column->addSpacing(10);

    auto* bottom = themed_frame(content, "Card.TFrame");
    auto* bar = new QHBoxLayout(bottom);
    bar->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes the button to the right end of the bar.
    bar->addStretch(1);
    close_button_ = new RoundedButton(
        bottom, "Close", [this] { close(); }, true, CLOSE_WIDTH);
    bar->addWidget(close_button_);
    column->addWidget(bottom);
}

} // namespace vantelle
