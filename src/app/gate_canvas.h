#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <variant>
#include <vector>

namespace vantelle {

inline constexpr const char* GATE_BACKGROUND = "#0a1322";
inline constexpr int GATE_WIDTH = 960;
inline constexpr int GATE_HEIGHT = 620;

// The drawn items of the start-up gate's canvas, in canvas pixels. The controls on the gate are
// widgets of their own; these are only what is painted beneath them.

// A rounded panel between two corners, outlined as the buttons are.
struct GatePanel {
    QRectF corners;
    double radius = 0;
    QColor fill;
    QColor outline;
    int outline_width = 1;
};

// A 1-pixel line.
struct GateLine {
    QLineF line;
    QColor colour;
};

// A picture centred on a point.
struct GatePicture {
    QPointF centre;
    QImage picture;
};

// Text, its lines aligned left. With `west` the anchor is the middle of the text's left side,
// otherwise its centre.
struct GateText {
    QPointF anchor;
    bool west = true;
    QString text;
    QColor colour;
    QFont font;
};

using GateCanvasItem = std::variant<GatePanel, GateLine, GatePicture, GateText>;

// The gate's artwork; a picture is null when its file is missing or unreadable.
struct GatePictures {
    QImage icon;
    QImage logo;
};

// The program icon and the maker logo from the resource folder.
GatePictures load_gate_pictures();

// Everything painted on the gate, later items over earlier ones: the three panels, the grid,
// the icon and the logo (shrunk with Lanczos to fit their boxes, never enlarged), the wordmark
// and the tagline. A null picture is replaced by its text stand-in, each on its own.
std::vector<GateCanvasItem> gate_canvas_items(const GatePictures& pictures);

// The box a text item covers: one font height per line, as wide as its widest line.
QRectF text_item_bounds(const GateText& text);

// The gate's background: paints the items and holds the gate's controls.
class GateCanvas : public QWidget {
public:
    GateCanvas(QWidget* parent, std::vector<GateCanvasItem> items);

    const std::vector<GateCanvasItem>& items() const { return items_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<GateCanvasItem> items_;
};

} // namespace vantelle
