#include "platform/Random.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/World.h"

namespace loopline {
namespace {

TEST(RandomTest, IntRangeExcludesTheTop) {
    struct Case {
        int lo, hi;
        std::set<int> expected;
    };
    const Case cases[] = {
        {0, 3, {0, 1, 2}},
        {-3, 0, {-3, -2, -1}},
        {5, 6, {5}},
        {5, 5, {5}},
        {7, 2, {7}},
        {INT_MAX - 1, INT_MAX, {INT_MAX - 1}},
        {INT_MAX, INT_MAX, {INT_MAX}},
        {INT_MIN, INT_MIN + 2, {INT_MIN, INT_MIN + 1}},
    };
    Random random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.lo << ", " << c.hi << ")");
        std::set<int> seen;
        for (int i = 0; i < 500; ++i)
            seen.insert(random.Range(c.lo, c.hi));
        EXPECT_EQ(seen, c.expected);
    }
    // The widest range never returns its top either.
    for (int i = 0; i < 1000; ++i)
        EXPECT_NE(random.Range(INT_MIN, INT_MAX), INT_MAX);
}

TEST(RandomTest, FloatRangeIncludesBothEnds) {
    Random random(11);
    // Two neighbouring floats: every draw rounds to one end or the other, so both must show up.
    const float lo = 1.0f;
    const float hi = std::nextafter(lo, 2.0f);
    std::set<float> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(random.Range(lo, hi));
    EXPECT_EQ(seen, (std::set<float>{lo, hi}));

    struct Case {
        float lo, hi;
    };
    for (const Case c : {Case{2.0f, 4.0f}, Case{-1.5f, -0.5f}, Case{0.0f, 1e-3f}}) {
        SCOPED_TRACE(testing::Message() << "[" << c.lo << ", " << c.hi << "]");
        float smallest = c.hi, largest = c.lo;
        for (int i = 0; i < 5000; ++i) {
            const float v = random.Range(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            smallest = std::min(smallest, v);
            largest = std::max(largest, v);
        }
        // Spread over the whole range rather than stuck in one part of it.
        EXPECT_LT(smallest, c.lo + (c.hi - c.lo) * 0.01f);
        EXPECT_GT(largest, c.hi - (c.hi - c.lo) * 0.01f);
    }
    EXPECT_EQ(random.Range(3.0f, 3.0f), 3.0f);
}

#if defined(__GLIBCXX__)
// The draws are the game's own, so a seed replays the same run with the browser build's libc++;
// they are the ones libstdc++'s distributions gave before, so the desktop's runs did not change.
TEST(RandomTest, DrawsAsLibstdcxxDistributionsOfTheSameEngine) {
    std::mt19937_64 engine(11);
    Random random(11);
    const std::pair<int, int> ranges[] = {{0, 2},       {0, 3},       {-3, 7},
                                          {0, 1000},    {1, 1 << 20}, {INT_MIN, INT_MAX},
                                          {INT_MIN, 0}, {-1, INT_MAX}};
    for (const auto& [lo, hi] : ranges) {
        SCOPED_TRACE(testing::Message() << "[" << lo << ", " << hi << ")");
        std::uniform_int_distribution<int> dist(lo, hi - 1);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(random.Range(lo, hi), dist(engine));
    }
    constexpr std::uint64_t kSteps = 1u << 24;
    std::uniform_int_distribution<std::uint64_t> grid(0, kSteps);
    for (int i = 0; i < 2000; ++i) {
        const double t = static_cast<double>(grid(engine)) / static_cast<double>(kSteps);
        ASSERT_EQ(random.Range(-2.0f, 5.0f), static_cast<float>(-2.0 + 7.0 * t));
    }
}
#endif

TEST(RandomTest, SameSeedGivesTheSameSequence) {
    const auto draw = [](Random& random) {
        std::vector<float> values;
        for (int i = 0; i < 50; ++i) {
            values.push_back(static_cast<float>(random.Range(0, 1000)));
            values.push_back(random.Range(2.0f, 4.0f));
        }
        return values;
    };
    Random a(42), b(42), c(43);
    const auto first = draw(a);
    EXPECT_EQ(first, draw(b));
    EXPECT_NE(first, draw(c));
    c.Reseed(42);
    EXPECT_EQ(first, draw(c));

    // A world's engine comes from its seed, so a run replays.
    WorldOptions options;
    options.seed = 42;
    World one(std::move(options));
    options = {};
    options.seed = 42;
    World two(std::move(options));
    EXPECT_EQ(draw(one.random()), draw(two.random()));
    EXPECT_EQ(draw(one.random()), draw(a));
}

}  // namespace
}  // namespace loopline
