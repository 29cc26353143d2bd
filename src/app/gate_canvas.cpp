/*
 * Builds the start-up gate's artwork as a list of plain items and paints them. gate_canvas_items
 * decides what is drawn and where: it shrinks the pictures up front and replaces each missing
 * picture with text. GateCanvas keeps that list, and paintEvent walks it in order, so later items
 * cover earlier ones. text_item_bounds works out where a text item's lines start, and paint_text
 * uses it. Every position is a fixed canvas pixel and only fits because the widget's size is fixed
 * to the gate's.
 */
#include "app/gate_canvas.h"

#include "app/qt_helpers.h"
#include "app/resource_path.h"
#include "app/rounded_button.h"
#include "app/theme.h"
#include "base/maker.h"
#include "imaging/image_ops.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vantelle {

namespace {

// The upper panel, which the grid covers.
constexpr int UPPER_LEFT = 28;
constexpr int UPPER_TOP = 28;
constexpr int UPPER_RIGHT = 932;
constexpr int UPPER_BOTTOM = 500;
// Grid lines start at the panel's left and top edges and stop before its right and bottom:
// vertical ones at x = 28, 76, … 892 (19 lines), horizontal ones at y = 28 … 460 (10 lines).
constexpr int GRID_STEP = 48;
const QColor GRID_COLOUR("#132641");

// Each picture is shrunk to fit a square with sides of its box size, then drawn centred on its
// point.
constexpr QPointF ICON_CENTRE(695, 225);
constexpr int ICON_BOX = 345;
constexpr QPointF LOGO_CENTRE(142, 395);
constexpr int LOGO_BOX = 155;

// The product name over three texts: the first two share the top line, the third sits below in
// a smaller size. The cut falls where the first text ends near the second's fixed start.
const char* const WORDMARK[3] = {"Va", "n", "telle"};

const QColor BRIGHT_TEXT("#f5f7ff");

QImage shrunk(const QImage& picture, int box)
{
    // The picture passes through the imaging code's image type so that its Lanczos resampling does
    // the shrinking; box limits the width and the height alike.
    return to_qimage(shrink_to_fit(image_from_qimage(picture), box, box, ResampleFilter::Lanczos));
}

void add_grid(std::vector<GateCanvasItem>& items)
{
    for (int x = UPPER_LEFT; x < UPPER_RIGHT; x += GRID_STEP)
        items.push_back(GateLine{QLineF(x, UPPER_TOP, x, UPPER_BOTTOM), GRID_COLOUR});
    for (int y = UPPER_TOP; y < UPPER_BOTTOM; y += GRID_STEP)
        items.push_back(GateLine{QLineF(UPPER_LEFT, y, UPPER_RIGHT, y), GRID_COLOUR});
}

void paint_text(QPainter& painter, const GateText& item)
{
    const QRectF box = text_item_bounds(item);
    const QFontMetricsF metrics(item.font);
    painter.setFont(item.font);
    painter.setPen(item.colour);
    const QStringList lines = item.text.split('\n');
    // Each line is drawn at its baseline: the box's top, plus one font height per line before it,
    // plus the ascent. With a height of 24 and an ascent of 19, the second line sits at top + 43.
    // Every line starts at box.left(), so centred text is still aligned left inside its box.
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QPointF(box.left(), box.top() + i * metrics.height() + metrics.ascent()),
                         lines[i]);
}

void paint_panel(QPainter& painter, const GatePanel& panel)
{
    // save and restore keep the antialiasing and the half-pixel shift from leaking into the items
    // painted after the panel.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // An odd outline width on whole coordinates would smear over two pixels.
    if (panel.outline_width % 2 == 1)
        painter.translate(0.5, 0.5);
    painter.setPen(QPen(panel.outline, panel.outline_width));
    painter.setBrush(panel.fill);
    const QRectF& c = panel.corners;
    // rounded_rect takes the left, top, right and bottom coordinates, not a width and height.
    painter.drawPolygon(
        RoundedButton::rounded_rect(c.left(), c.top(), c.right(), c.bottom(), panel.radius));
    painter.restore();
}

} // namespace

GatePictures load_gate_pictures()
{
    // A missing file loads as a null image, the same as an unreadable one.
    return {QImage(qt_path(resource_path("app_icon.png"))),
            QImage(qt_path(resource_path("harrowlark_logo.png")))};
}

std::vector<GateCanvasItem> gate_canvas_items(const GatePictures& pictures)
{
    // The outer panel comes first, then the upper panel that the grid covers, then the lower
    // strip; later panels paint over the outer one.
    std::vector<GateCanvasItem> items = {
        GatePanel{QRectF(QPointF(10, 10), QPointF(950, 610)), 22, QColor("#0c1628"),
                  QColor("#263a5a"), 2},
        GatePanel{QRectF(QPointF(UPPER_LEFT, UPPER_TOP), QPointF(UPPER_RIGHT, UPPER_BOTTOM)), 20,
                  QColor("#0b1424"), QColor("#142845"), 1},
        GatePanel{QRectF(QPointF(28, 510), QPointF(932, 592)), 18, QColor("#0c1729"),
                  QColor("#263a5a"), 1},
    };
    add_grid(items);
    // Each picture falls back on its own, so a missing icon does not affect the logo.
    if (!pictures.icon.isNull())
        items.push_back(GatePicture{ICON_CENTRE, shrunk(pictures.icon, ICON_BOX)});
    else
        items.push_back(
            GateText{ICON_CENTRE, false, "\u2726", QColor("#fff7b0"), theme_font(80, true)});
    if (!pictures.logo.isNull())
        items.push_back(GatePicture{LOGO_CENTRE, shrunk(pictures.logo, LOGO_BOX)});
    else
        items.push_back(GateText{QPointF(86, 392), true, qt_text(MAKER_NAME_TWO_LINES).toUpper(),
                                 BRIGHT_TEXT, theme_font(24, true)});
    // The first two wordmark parts share the row at y 118, but the second starts at a fixed x of
    // 218 whatever the first part's width is, so a different font size can leave a gap or an
    // overlap between them.
    items.push_back(
        GateText{QPointF(78, 118), true, WORDMARK[0], QColor("#5d8dff"), theme_font(72, true)});
    items.push_back(
        GateText{QPointF(218, 118), true, WORDMARK[1], BRIGHT_TEXT, theme_font(72, true)});
    items.push_back(
        GateText{QPointF(78, 198), true, WORDMARK[2], BRIGHT_TEXT, theme_font(45, true)});
    items.push_back(GateText{QPointF(82, 265), true, "Create animated textures\nfor Second Life.",
                             QColor("#80b8ff"), theme_font(18, true)});
    return items;
}

QRectF text_item_bounds(const GateText& text)
{
    // For two lines with a font height of 20, a widest line of 150 and an anchor of (100, 200)
    // with west false: left = 100 - 75 = 25, top = 200 - 20 = 180, and the box is 150 by 40. Only
    // the left and top are floored.
    const QFontMetricsF metrics(text.font);
    const QStringList lines = text.text.split('\n');
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const double height = metrics.height() * lines.size();
    const double left = text.west ? text.anchor.x() : text.anchor.x() - width / 2;
    return {std::floor(left), std::floor(text.anchor.y() - height / 2), width, height};
}

GateCanvas::GateCanvas(QWidget* parent, std::vector<GateCanvasItem> items)
    : QWidget(parent), items_(std::move(items))
{
    // The fixed size keeps the hard-coded item coordinates valid. WA_OpaquePaintEvent is honest
    // here because the fillRect in paintEvent covers every pixel, so Qt need not clear the widget
    // first.
    setFixedSize(GATE_WIDTH, GATE_HEIGHT);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GateCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(GATE_BACKGROUND));
    for (const GateCanvasItem& item : items_) {
        if (const auto* panel = std::get_if<GatePanel>(&item)) {
            paint_panel(painter, *panel);
        } else if (const auto* line = std::get_if<GateLine>(&item)) {
            painter.setPen(QPen(line->colour, 1));
            painter.drawLine(line->line);
        } else if (const auto* picture = std::get_if<GatePicture>(&item)) {
            const QSize size = picture->picture.size();
            // Integer halving centres the picture: a 155 by 100 picture at (142, 395) is drawn
            // from (65, 345).
            painter.drawImage(QPoint(int(picture->centre.x()) - size.width() / 2,
                                     int(picture->centre.y()) - size.height() / 2),
                              picture->picture);
        } else if (const auto* text = std::get_if<GateText>(&item)) {
            paint_text(painter, *text);
        }
    }
}

} // namespace vantelle
