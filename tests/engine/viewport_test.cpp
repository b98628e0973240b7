#include "engine/viewport.h"

#include <gtest/gtest.h>

using namespace eng;

// Screens from a 2.2:1 phone to a 4:3 tablet: the safe area keeps its shape, stays whole and
// centred, and the corners of the screen map outside it.
TEST(Viewport, FitsTheSafeAreaWholeAndCentredAtEveryShape) {
    struct Case { int w, h; float scale; Rect visible; };
    const Case cases[] = {
        {1096, 640, 1, {{0, 0}, {1096, 640}}},
        {2192, 1280, 2, {{0, 0}, {1096, 640}}},
        {2402, 1082, 1082.f / 640, {{-162.3882f, 0}, {1420.7764f, 640}}},  // 915 x 412 at dpr 2.625
        {2048, 1536, 2048.f / 1096, {{0, -91}, {1096, 822}}},             // 4:3 tablet
        {1408, 640, 1, {{-156, 0}, {1408, 640}}},                          // 2.2:1
    };
    for (const Case& c : cases) {
        Viewport v = fitSafeArea(c.w, c.h);
        EXPECT_FLOAT_EQ(v.scale, c.scale) << c.w << "x" << c.h;
        Rect r = v.visible();
        EXPECT_NEAR(r.minX(), c.visible.minX(), 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(r.minY(), c.visible.minY(), 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(r.maxX(), c.visible.maxX(), 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(r.maxY(), c.visible.maxY(), 1e-3) << c.w << "x" << c.h;
        Vec2 centre = v.toDesign({c.w / 2.f, c.h / 2.f});
        EXPECT_NEAR(centre.x, kDesignCentre.x, 1e-3);
        EXPECT_NEAR(centre.y, kDesignCentre.y, 1e-3);
    }
}

TEST(Viewport, ScreenAndDesignPointsMapBothWaysWithYUp) {
    Viewport v = fitSafeArea(1408, 640);
    EXPECT_EQ(v.toDesign({156, 0}), Vec2(0, 640));     // the safe area's top-left corner
    EXPECT_EQ(v.toDesign({0, 640}), Vec2(-156, 0));    // a touch left of the safe area
    EXPECT_EQ(v.toScreen({1096, 0}), Vec2(1252, 640));
    Vec2 p{123.5f, 456.25f};
    EXPECT_EQ(v.toDesign(v.toScreen(p)), p);
}

TEST(Viewport, AScreenWithNoSizeMapsOneToOne) {
    Viewport v = fitSafeArea(0, 0);
    EXPECT_EQ(v.toDesign({10, 10}), Vec2(10, -10));
}

// The picture scale a screen loads: its pixels per point rounded up, a hair over a whole scale
// still that scale.
TEST(Viewport, PixelScaleIsThePixelsPerPointRoundedUp) {
    struct Case { int w, h, scale; };
    const Case cases[] = {
        {1096, 640, 1}, {548, 320, 1},     // 1:1 and smaller
        {2402, 1082, 2},                   // a 19.5:9 phone at dpr 2.625: 1.69 pixels a point
        {2192, 1280, 2}, {2193, 1281, 2},  // exactly 2, and a hair over
        {2560, 1600, 3},                   // a 16:10 tablet at dpr 2: 2.34
    };
    for (const Case& c : cases) EXPECT_EQ(fitSafeArea(c.w, c.h).pixelScale(), c.scale) << c.w << "x" << c.h;
}
