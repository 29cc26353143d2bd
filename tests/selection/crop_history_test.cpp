/*
 * Drives a CropHistory through a table of records, undos, redos and a clear. After each step it
 * checks the returned box and whether undo and redo are available. Each record passes the box
 * before and after a finished change. Undo hands back the before box and redo the after box, one
 * entry per call.
 */
#include "selection/crop_history.h"

#include <gtest/gtest.h>

namespace vantelle {
namespace {

const CropBox WHOLE{0, 0, 96, 96};
const CropBox A{10, 10, 50, 50};
const CropBox B{20, 10, 50, 50};
const CropBox C{20, 10, 60, 70};

TEST(CropHistory, StepsBackAndForthThroughFinishedChanges)
{
    enum Op { Record, Undo, Redo, Clear };
    struct Row {
        const char* what;
        Op op;
        std::optional<CropBox> got; // undo or redo; for a record, the box it records
        bool can_undo, can_redo;
    };
    // A record row changes the box from the one the rows before left to `got`.
    const Row table[] = {
        {"nothing to undo at first", Undo, std::nullopt, false, false},
        {"nothing to redo at first", Redo, std::nullopt, false, false},
        {"a drag", Record, A, true, false},
        {"a release that left the box alone", Record, A, true, false},
        {"a second drag", Record, B, true, false},
        {"a third", Record, C, true, false},
        {"undo the third", Undo, B, true, true},
        {"undo the second", Undo, A, true, true},
        {"undo the first", Undo, WHOLE, false, true},
        {"nothing older", Undo, std::nullopt, false, true},
        {"redo the first", Redo, A, true, true},
        {"a new change drops what was undone", Record, C, true, false},
        {"so there is nothing to redo", Redo, std::nullopt, true, false},
        {"undo the new change", Undo, A, true, true},
        {"undo the first again", Undo, WHOLE, false, true},
        {"redo", Redo, A, true, true},
        {"redo the new change", Redo, C, true, false},
        {"a new source forgets everything", Clear, std::nullopt, false, false},
        {"so nothing is undone", Undo, std::nullopt, false, false},
    };
    // box tracks what is on screen, starting from the whole frame, so each record receives the
    // correct before box.
    CropHistory history;
    CropBox box = WHOLE;
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        switch (r.op) {
        case Record:
            // The A to A record adds nothing: the later undos return B, A, WHOLE with no second A
            // between them.
            history.record(box, *r.got);
            box = *r.got;
            break;
        case Undo:
        case Redo: {
            const std::optional<CropBox> got = r.op == Undo ? history.undo() : history.redo();
            EXPECT_EQ(got, r.got);
            // An undo or redo with nothing to give returns nullopt, and the box stays as it was.
            box = got.value_or(box);
            break;
        }
        case Clear: history.clear(); break;
        }
        EXPECT_EQ(history.can_undo(), r.can_undo);
        EXPECT_EQ(history.can_redo(), r.can_redo);
    }
}

} // namespace
} // namespace vantelle
