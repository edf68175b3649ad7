#include <gtest/gtest.h>

#include <vector>

#include "app/session/RenderScale.h"

namespace loopline {
namespace {

/// What a frame costs: a part that does not shrink with the view, and the view's pixels, which
/// go with the square of the scale and cost more multisampled; a display's refresh is the
/// shortest a frame can be.
struct FrameCost {
    double fixed = 0.0;
    double pixels = 0.0;  ///< at the full scale, single-sampled
    double refresh = 1.0 / 60.0;

    double Of(const RenderScale& scale) const {
        const double s = scale.scale();
        const double drawn = fixed + pixels * s * s * (scale.multisampled() ? 1.3 : 1.0);
        return drawn > refresh ? drawn : refresh;
    }
};

/// Feeds `seconds` of frames that each take what they cost at the scale of the moment.
void Play(RenderScale& scale, const FrameCost& cost, double seconds) {
    for (double t = 0.0; t < seconds;) {
        const double frame = cost.Of(scale);
        scale.NoteFrame(frame);
        t += frame;
    }
}

/// Frames that take `frame` seconds whatever is drawn.
void Play(RenderScale& scale, double frame, double seconds) {
    Play(scale, FrameCost{frame, 0.0, 0.0}, seconds);
}

TEST(RenderScale, KeepsTheFrameTimeBySteppingTheScaleAndMultisampling) {
    struct Case {
        const char* name;
        FrameCost cost;
        float lowest;  ///< the scale it settles at, at least
        float highest;
        bool multisampled;
        bool shadows_every_frame = true;
    };
    const std::vector<Case> cases = {
        {"a 60 Hz window with time to spare keeps everything", {0.004, 0.008}, 1.0f, 1.0f, true},
        {"frames just inside the target keep the scale, not the samples",
         {0.022, 0.005},
         1.0f,
         1.0f,
         false},
        {"a phone whose frames stay slow goes to the lowest scale and renews shadows every "
         "other frame",
         {0.05, 0.2},
         0.5f,
         0.5f,
         false,
         false},
        {"a phone whose frames fit at the lowest scale keeps its shadows",
         {0.005, 0.09},
         0.5f,
         0.6f,
         false},
        {"a view a little too dear steps down to where the frames fit",
         {0.01, 0.03},
         0.65f,
         0.95f,
         false},
        {"frames a tenth over the target are not left there", {0.012, 0.024}, 0.8f, 0.95f, false},
        {"frames just under the target are brought down to leave a tenth spare",
         {0.02, 0.0117},
         0.8f,
         0.95f,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderScale scale;
        Play(scale, c.cost, 30.0);
        EXPECT_GE(scale.scale(), c.lowest);
        EXPECT_LE(scale.scale(), c.highest);
        EXPECT_EQ(scale.multisampled(), c.multisampled);
        EXPECT_EQ(scale.shadows_every_frame(), c.shadows_every_frame);
        // Wherever the view can be made to fit, the frames end within the target, with the
        // share kept spare for frames slower than the rest.
        if (c.shadows_every_frame) {
            EXPECT_LE(c.cost.Of(scale),
                      RenderScale::kTargetSeconds * RenderScale::kKeptShare + 1e-9);
        }
    }
}

TEST(RenderScale, MovesInSmallStepsAndComesBackWhenFramesAreQuickAgain) {
    RenderScale scale;
    Play(scale, 0.2, 3.0);
    const float low = scale.scale();
    EXPECT_LT(low, 1.0f);
    // No step is larger than a sixth of the view, however slow the frames: no visible jump.
    float before = scale.scale();
    for (int i = 0; i < 200; ++i) {
        scale.NoteFrame(0.3);
        EXPECT_LE(before - scale.scale(), 0.15f + 1e-6f);
        before = scale.scale();
    }
    EXPECT_EQ(scale.scale(), RenderScale::kLowest);
    EXPECT_FALSE(scale.shadows_every_frame());
    // Quick frames bring the shadows back first, before any pixel of scale.
    for (int frame = 0; frame < 600 && !scale.shadows_every_frame(); ++frame)
        scale.NoteFrame(1.0 / 60.0);
    EXPECT_TRUE(scale.shadows_every_frame());
    EXPECT_EQ(scale.scale(), RenderScale::kLowest);
    // Then they raise the scale again, the samples last of all.
    Play(scale, 1.0 / 60.0, 10.0);
    EXPECT_EQ(scale.scale(), RenderScale::kHighest);
    Play(scale, 1.0 / 60.0, 2.0);
    EXPECT_TRUE(scale.multisampled());
    // A stall (the page hidden for a while) is not taken for the drawing's cost.
    scale.NoteFrame(5.0);
    Play(scale, 1.0 / 60.0, 1.0);
    EXPECT_EQ(scale.scale(), RenderScale::kHighest);
}

}  // namespace
}  // namespace loopline
