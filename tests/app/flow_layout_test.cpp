#include "app/flow_layout.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace vantelle {
namespace {

// Three fixed 100 x 30 boxes, then two as the tail, 8 pixels apart.
struct Row {
    QWidget host;
    FlowLayout* flow = new FlowLayout(&host, 8, 8);
    std::vector<QWidget*> boxes;

    Row()
    {
        for (int i = 0; i < 5; ++i) {
            if (i == 3)
                flow->start_tail();
            auto* box = new QWidget(&host);
            box->setFixedSize(100, 30);
            flow->addWidget(box);
            boxes.push_back(box);
        }
    }
    void lay_out(int width)
    {
        host.resize(width, flow->heightForWidth(width));
        flow->setGeometry(host.rect());
    }
};

TEST(FlowLayout, KeepsOneLineWithTheTailAtTheRightOrWrapsInsideTheWidth)
{
    struct Case {
        int width;
        int height;     // what the layout asks for at that width
        int tail_left;  // where the last box starts
        int fourth_top; // where the first box of the tail starts
    };
    const Case cases[] = {
        {600, 30, 500, 0},  // one line, the tail pushed to the right end
        {532, 30, 432, 0},  // exactly wide enough for one line
        {531, 68, 0, 0},    // one pixel less: the last box wraps to a line of its own
        {208, 106, 0, 38},  // two a line
        {120, 182, 0, 114}, // one a line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Row row;
        row.lay_out(c.width);
        EXPECT_EQ(row.flow->heightForWidth(c.width), c.height);
        EXPECT_EQ(row.boxes[4]->x(), c.tail_left);
        EXPECT_EQ(row.boxes[3]->y(), c.fourth_top);
        for (QWidget* box : row.boxes)
            EXPECT_TRUE(row.host.rect().contains(box->geometry()));
    }
    Row row;
    EXPECT_EQ(row.flow->sizeHint(), QSize(532, 30));
    EXPECT_EQ(row.flow->minimumSize(), QSize(100, 30));
}

TEST(FlowLayout, TheFirstWidgetCanTakeWhatItsLineLeaves)
{
    struct Case {
        int width;
        int first_width;
        int second_left;
        int tail_left;
    };
    const Case cases[] = {
        {600, 168, 176, 500}, // one line: the tail still ends at the right
        {531, 207, 215, 0},   // the last box wraps; the first line's spare goes to the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Row row;
        row.flow->set_stretch_first(true);
        row.boxes[0]->setMinimumSize(100, 30);
        row.boxes[0]->setMaximumSize(QWIDGETSIZE_MAX, 30);
        row.lay_out(c.width);
        EXPECT_EQ(row.boxes[0]->width(), c.first_width);
        EXPECT_EQ(row.boxes[1]->x(), c.second_left);
        EXPECT_EQ(row.boxes[4]->x(), c.tail_left);
    }
}

TEST(FlowLayout, CentresEachLineAndSkipsHiddenWidgets)
{
    Row row;
    row.flow->set_centred(true);
    row.boxes[1]->hide();
    row.lay_out(400); // 100 + 8 + 100 + 8 + 100 = 316 on the first line, 100 on the second
    EXPECT_EQ(row.boxes[0]->x(), 42);
    EXPECT_EQ(row.boxes[4]->pos(), QPoint(150, 38));
    EXPECT_EQ(row.flow->heightForWidth(400), 68);

    FlowLayout empty(nullptr, 8, 8);
    EXPECT_EQ(empty.heightForWidth(300), 0);
}

} // namespace
} // namespace vantelle
