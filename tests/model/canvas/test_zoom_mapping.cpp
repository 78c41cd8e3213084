// The largest zoom that fits a room: exact fits count, the wanted zoom is the
// ceiling, and 1x is the answer when nothing fits.

#include "model/canvas/ZoomMapping.h"

#include <gtest/gtest.h>

using namespace mossgrove;

TEST(LargestZoomThatFits, TableOfRooms) {
    struct Case {
        QSize design, room;
        int wanted, expected;
    };
    const Case cases[] = {
        {{409, 326}, {3840, 2400}, 4, 4},  // everything fits
        {{409, 326}, {1280, 800}, 4, 2},   // the height decides
        {{409, 326}, {1000, 2400}, 4, 2},  // the width decides
        {{409, 326}, {818, 652}, 4, 2},    // exactly twice the size fits
        {{409, 326}, {817, 652}, 4, 1},    // one pixel short does not
        {{409, 326}, {300, 200}, 3, 1},    // nothing fits: 1x still
        {{409, 326}, {3840, 2400}, 2, 2},  // never past what is wanted
        {{409, 326}, {3840, 2400}, 9, 4},  // nor past 4x
        {{409, 326}, {3840, 2400}, 0, 1},  // nor below 1x
    };
    for (const Case& c : cases)
        EXPECT_EQ(LargestZoomThatFits(c.design, c.room, c.wanted), c.expected)
            << c.design.width() << "x" << c.design.height() << " in " << c.room.width() << "x" << c.room.height()
            << " wanting " << c.wanted;
}
