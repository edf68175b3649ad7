#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/SoundLead.h"

namespace loopline {
namespace {

constexpr int kRate = 48000;

/// A stretch of frames of one length, during which the speakers' clock runs or stands.
struct Stretch {
    int frames;
    double seconds;
    bool clock_runs = true;
};

struct LeadCase {
    const char* name;
    std::vector<Stretch> stretches;
    double silent_seconds;  ///< the speakers ran past what was mixed for this long in all
    double final_lead;      ///< seconds
};

class SoundLeadTest : public testing::TestWithParam<LeadCase> {};

TEST_P(SoundLeadTest, MixesAheadJustFarEnoughForTheNextFrame) {
    const LeadCase& c = GetParam();
    SoundLead lead;
    lead.set_sample_rate(kRate);
    std::int64_t played = 0;
    std::int64_t mixed = lead.FramesDue(played, 0.0);
    EXPECT_EQ(mixed, std::lround(SoundLead::kShortestSeconds * kRate));
    std::int64_t silent = 0;
    for (const Stretch& stretch : c.stretches) {
        for (int i = 0; i < stretch.frames; ++i) {
            const auto step = std::lround(stretch.seconds * kRate);
            const std::int64_t before = played;
            if (stretch.clock_runs) played += step;
            // What the speakers played beyond the mixed samples was silence, never mixed later.
            silent += std::max<std::int64_t>(played - std::max(mixed, before), 0);
            mixed = std::max(mixed, played) + lead.FramesDue(played, stretch.seconds);
            EXPECT_LE(mixed - played, std::lround(lead.lead_seconds() * kRate)) << c.name;
        }
    }
    EXPECT_NEAR(static_cast<double>(silent) / kRate, c.silent_seconds, 1e-3) << c.name;
    EXPECT_NEAR(lead.lead_seconds(), c.final_lead, 1e-3) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SoundLeadTest,
    testing::Values(
        LeadCase{"Steady60HzKeepsTheShortestLead", {{600, 1.0 / 60}}, 0.0, 0.05},
        // Only the first slow frame finds too little mixed: 133 ms played on a 50 ms lead; then
        // the lead is two of its frames.
        LeadCase{"SteadySlowPageLeadsByTwoFrames", {{60, 0.133}}, 0.083, 0.266},
        LeadCase{"QuickAndSlowFramesInTurnNeverRunDry",
                 {{1, 0.15}, {1, 0.016}, {1, 0.15}, {1, 0.016}, {1, 0.15}, {1, 0.016}},
                 0.1,
                 0.3 * std::exp2(-0.016)},
        LeadCase{"SlowSpellsLeadFadesOnceFramesAreQuick", {{20, 0.15}, {300, 1.0 / 60}}, 0.1, 0.05},
        // The 1 s frame finds only the 50 ms lead mixed: 950 ms of silence, and what follows
        // plays on from the clock, not from where the mixing stopped.
        LeadCase{"FrameLongerThanAnyLeadLeavesAGapNotMadeUp",
                 {{60, 1.0 / 60}, {1, 1.0}, {60, 1.0 / 60}},
                 0.95,
                 SoundLead::kLongestSeconds* std::exp2(-1.0)},
        LeadCase{"SleepingClockIsMixedForNoFurther", {{60, 1.0 / 60, false}}, 0.0, 0.05}),
    [](const testing::TestParamInfo<LeadCase>& info) { return info.param.name; });

}  // namespace
}  // namespace loopline
