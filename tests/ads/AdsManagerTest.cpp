/*
 * Checks the advert layer inside a running game scene: when interstitials may be requested, how
 * the AdsReady pacing flag comes back, how failed loads are retried and what the analytics records
 * write. The tests call the layer's callbacks directly, then step the world and look at flags,
 * routines and pending invocations. Exact waits are checked on both sides, one tick before the end
 * and on the last tick. AdsScene supplies a game past the guide; the tests of the guide and of
 * start-up build the plain scene themselves.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/GameFixture.h"

namespace loopline {
namespace {

using testing::GameScene;
using Lines = std::vector<std::string>;

// Turns seconds into ticks, so that a 2 s wait is 100 ticks and its last tick can be checked apart
// from the other 99.
constexpr int kTicksPerSecond = 50;

/// The debug log lines written since `from`.
Lines LinesSince(World& world, std::size_t from) {
    // `from` must not exceed the log's present size. A size taken just before a call leaves only
    // what was written since that call began.
    const Lines& log = world.device().log();
    return Lines(log.begin() + static_cast<std::ptrdiff_t>(from), log.end());
}

/// A started game past the guide, with the loading screen gone.
struct AdsScene : GameScene {
    AdsScene() {
        // The preferences have to be stored before Start(), because start-up already depends on
        // them: with Obuch set it ends with a pending interstitial request.
        store().SetInt("ConsentAccept", 1);
        store().SetInt("Obuch", 1);
        Start();
        world.RunFor(1.0);
    }
};

TEST(AdsManagerTest, TheLayerFindsTheGameControllerOnItsObject) {
    AdsScene s;
    EXPECT_EQ(s.ads().GC, &s.game());
}

TEST(AdsManagerTest, DelayedInterstitialRequestsAreSingleShotPerSecond) {
    AdsScene s;
    s.ads().StopRoutine("AdsReady30secIE");
    s.Ticks(kTicksPerSecond);  // the start-up request has run its second
    ASSERT_FALSE(s.game().InterBool);

    s.game().InterShowIE();
    EXPECT_TRUE(s.game().InterBool);
    s.Ticks(10);
    s.game().InterShowIE();  // pending: ignored
    // 10 + 39 ticks make 49 of the first request's 50, and the next tick ends it. Had the second
    // request restarted the wait, InterBool would stay set until tick 60.
    s.Ticks(kTicksPerSecond - 11);
    EXPECT_TRUE(s.game().InterBool);
    EXPECT_TRUE(s.game().IsRoutineRunning("InterIE"));
    s.Ticks(1);
    EXPECT_FALSE(s.game().InterBool) << "one second after the first request";
    EXPECT_FALSE(s.game().IsRoutineRunning("InterIE")) << "the second request started nothing";

    s.game().InterShowIE();
    EXPECT_TRUE(s.game().InterBool) << "a request after the routine ended starts a new one";
    EXPECT_TRUE(s.game().IsRoutineRunning("InterIE"));
}

// Obuch is left unset, so the guide is still running after the consent click. Both ways of asking
// are tried, InterShowIE() and InterShow(), and neither may leave a routine running.
TEST(AdsManagerTest, BeforeTheGuidesMenuStepInterstitialRequestsDoNothing) {
    GameScene s;
    s.Start();
    s.Click("AgreementOn");
    s.world.RunFor(2.0);
    s.game().InterShowIE();
    EXPECT_FALSE(s.game().InterBool);
    EXPECT_FALSE(s.game().IsRoutineRunning("InterIE"));
    s.game().InterShow();
    EXPECT_FALSE(s.ads().IsRoutineRunning("AdsReady30secIE"));
}

// No time runs after Start(), so the request is caught inside its one-second wait. AdsScene does
// not fit here, since it lets a whole second pass.
TEST(AdsManagerTest, StartUpEndsWithOneDelayedRequest) {
    GameScene s;
    s.store().SetInt("Obuch", 1);
    s.Start();
    EXPECT_TRUE(s.game().InterBool);
    EXPECT_TRUE(s.game().IsRoutineRunning("InterIE"));
}

TEST(AdsManagerTest, PacingWaitsSixtySecondsAndEveryRestartBeginsAFullWait) {
    AdsScene s;
    AdsManager& ads = s.ads();
    ads.AdsInitialize();
    EXPECT_FALSE(ads.AdsReady);
    s.world.RunFor(30.0);
    ads.AdsInitialize();  // restarted 30 s in
    // Had the first wait survived, it would end 30 s into this one. Instead the flag stays down
    // for 2999 ticks and rises on the 3000th, a full 60 s after the restart.
    s.Ticks(60 * kTicksPerSecond - 1);
    EXPECT_FALSE(ads.AdsReady);
    s.Ticks(1);
    EXPECT_TRUE(ads.AdsReady);
    s.world.RunFor(100.0);
    EXPECT_TRUE(ads.AdsReady) << "it stays ready until the next restart";

    ads.AdsReady30sec();
    EXPECT_FALSE(ads.AdsReady);
    s.world.RunFor(10.0);
    // 40 s from here is 50 s after the minute began, so the flag rises before the replaced wait
    // could have raised it. The 30 s run at the end then passes that wait's own end at 60 s.
    ads.AdsReady40sec();  // replaces the minute by 40 s
    s.Ticks(40 * kTicksPerSecond - 1);
    EXPECT_FALSE(ads.AdsReady);
    s.Ticks(1);
    EXPECT_TRUE(ads.AdsReady);
    EXPECT_FALSE(ads.IsRoutineRunning("AdsReady30secIE"));
    s.world.RunFor(30.0);
    EXPECT_TRUE(ads.AdsReady) << "the cancelled minute never ends";
}

// One kind of advert for the shared retry test: how a failure and a load are reported, which
// invocation is then pending and where failures are counted. The kinds keep separate counters, so
// each case reads its own.
struct RetryCase {
    const char* name;
    std::function<void(AdsManager&)> fail;
    std::function<void(AdsManager&)> load;
    const char* retried_operation;
    std::function<int(const AdsManager&)> attempts;
};

class RetryTest : public ::testing::TestWithParam<RetryCase> {};

TEST_P(RetryTest, SevenFailuresRetryAfterTwoToSixtyFourSecondsAndALoadStartsOver) {
    const RetryCase& c = GetParam();
    AdsScene s;
    AdsManager& ads = s.ads();
    // The delay doubles with each failure and stops growing at the sixth: the third waits 8 s, the
    // sixth 64 s, and the seventh 64 s again rather than 128 s.
    const int expected_delays[] = {2, 4, 8, 16, 32, 64, 64};
    int attempt = 0;
    for (int delay : expected_delays) {
        c.fail(ads);
        EXPECT_EQ(c.attempts(ads), ++attempt);
        // Each retry is waited out before the next failure is reported. The first is pending after
        // 99 ticks and gone after 100. The counter keeps growing across retries because no load is
        // reported in between.
        s.Ticks(delay * kTicksPerSecond - 1);
        EXPECT_TRUE(ads.IsInvoking(c.retried_operation)) << "attempt " << attempt;
        s.Ticks(1);
        EXPECT_FALSE(ads.IsInvoking(c.retried_operation)) << "attempt " << attempt;
    }
    // One more failure would otherwise wait 64 s. The load puts the counter back to 0, so the next
    // failure counts as the first and waits 2 s.
    c.load(ads);
    EXPECT_EQ(c.attempts(ads), 0);
    c.fail(ads);
    s.Ticks(2 * kTicksPerSecond - 1);
    EXPECT_TRUE(ads.IsInvoking(c.retried_operation));
    s.Ticks(1);
    EXPECT_FALSE(ads.IsInvoking(c.retried_operation));
}

// The last argument makes the case's name the suffix of the test's name, so names must be unique
// in the suite and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RetryTest,
    ::testing::Values(
        RetryCase{"interstitial",
                  [](AdsManager& a) { a.OnInterstitialFailedEvent(a.adUnitId, -1); },
                  [](AdsManager& a) { a.OnInterstitialLoadedEvent(a.adUnitId); },
                  "LoadInterstitial", [](const AdsManager& a) { return a.retryAttempt; }},
        RetryCase{"rewarded", [](AdsManager& a) { a.OnRewardedAdFailedEvent(a.adUnitId2, -1); },
                  [](AdsManager& a) { a.OnRewardedAdLoadedEvent(a.adUnitId2); }, "LoadRewardedAd",
                  [](const AdsManager& a) { return a.retryAttempt2; }}),
    [](const auto& info) { return std::string(info.param.name); });

// One analytics record: the call that composes it and what it must leave behind, as log lines and
// as typed parameters. The first line is the event name and each later line shows one parameter,
// so `lines` has one entry more than `parameters`.
struct RecordCase {
    const char* name;
    bool online;
    std::function<void(AdsManager&)> compose;
    Lines lines;
    AnalyticsParameters parameters;
};

class RecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordTest, EachRecordIsComposedAndLoggedInItsOrder) {
    const RecordCase& c = GetParam();
    AdsScene s;
    s.world.device().set_internet_reachable(c.online);
    // Placement and level are set for every case, so records that do not use them must leave them
    // out: the interstitial ones carry neither, and level_finish reports the 3 passed to it, not
    // this 7.
    s.ads().reward_ad_placement = "shop";
    s.ads().Lvl = 7;
    const std::size_t from = s.world.device().log().size();
    c.compose(s.ads());
    EXPECT_EQ(LinesSince(s.world, from), c.lines);
    EXPECT_EQ(s.ads().eventName, c.lines.front());
    EXPECT_EQ(s.ads().parameters, c.parameters);
    EXPECT_EQ(s.ads().parameters.capacity(), c.parameters.size()) << "a map of its own size";
}

using V = AnalyticsValue;

// Reachability appears as connection 1 or 0, and a failure code keeps its sign, so -3 is logged as
// "reason - -3". The rewarded dismissal gives "canceled" because rewardfinish_Bool was not set
// before it.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordTest,
    ::testing::Values(
        RecordCase{"interstitial_failed",
                   true,
                   [](AdsManager& a) { a.InterstitialFailedToDisplayEvent(a.adUnitId, -3); },
                   {"video_ads_failed", "ad_type - interstitial", "reason - -3", "connection - 1"},
                   {{"ad_type", V("interstitial")}, {"reason", V(-3)}, {"connection", V(1)}}},
        RecordCase{
            "interstitial_watched",
            false,
            [](AdsManager& a) { a.OnInterstitialDismissedEvent(a.adUnitId); },
            {"video_ads_watch", "ad_type - interstitial", "result - watched", "connection - 0"},
            {{"ad_type", V("interstitial")}, {"result", V("watched")}, {"connection", V(0)}}},
        RecordCase{"rewarded_failed",
                   false,
                   [](AdsManager& a) { a.OnRewardedAdFailedToDisplayEvent(a.adUnitId2, 5); },
                   {"video_ads_failed", "ad_type - rewarded", "placement - shop", "reason - 5",
                    "connection - 0"},
                   {{"ad_type", V("rewarded")},
                    {"placement", V("shop")},
                    {"reason", V(5)},
                    {"connection", V(0)}}},
        RecordCase{"rewarded_cancelled",
                   true,
                   [](AdsManager& a) { a.OnRewardedAdDismissedEvent(a.adUnitId2); },
                   {"video_ads_watch", "ad_type - rewarded", "placement - shop", "lvl - 7",
                    "result - canceled", "connection - 1"},
                   {{"ad_type", V("rewarded")},
                    {"placement", V("shop")},
                    {"lvl", V(7)},
                    {"result", V("canceled")},
                    {"connection", V(1)}}},
        RecordCase{"level_finish",
                   true,
                   [](AdsManager& a) { a.LevelFinishAnalitika(3, 12); },
                   {"level_finish", "lvl - 3", "try - 12"},
                   {{"lvl", V(3)}, {"try", V(12)}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdsManagerTest, ADismissedInterstitialRestartsThePacingAndClearsTheResultText) {
    AdsScene s;
    AdsManager& ads = s.ads();
    // Longer than the 60 s wait, so the flag is already up and its fall further down can be put
    // down to the dismissal.
    s.world.RunFor(61.0);
    ASSERT_TRUE(ads.AdsReady);
    ads.video_ads_watch_result = "left over";
    ads.OnInterstitialDismissedEvent(ads.adUnitId);
    EXPECT_FALSE(ads.AdsReady);
    EXPECT_TRUE(ads.IsRoutineRunning("AdsReady30secIE"));
    EXPECT_EQ(ads.video_ads_watch_result, "");
}

// The same callback is sent twice and rewardfinish_Bool decides the outcome: unset, the pacing is
// untouched; set, the flag is used up and the 40 s wait starts.
TEST(AdsManagerTest, ARewardedAdvertWatchedToItsEndRestartsThePacingWithFortySeconds) {
    AdsScene s;
    AdsManager& ads = s.ads();
    s.world.RunFor(61.0);
    // Cancelled: the pacing stays as it is.
    ads.OnRewardedAdDismissedEvent(ads.adUnitId2);
    EXPECT_TRUE(ads.AdsReady);
    EXPECT_EQ(ads.video_ads_watch_result, "") << "cleared after the record";

    ads.rewardfinish_Bool = true;
    // Taken after the first dismissal, so the six lines belong to the second record: event name,
    // ad_type, placement, lvl, result, connection. That puts the result at index 4.
    const std::size_t from = s.world.device().log().size();
    ads.OnRewardedAdDismissedEvent(ads.adUnitId2);
    EXPECT_FALSE(ads.rewardfinish_Bool);
    EXPECT_FALSE(ads.AdsReady);
    EXPECT_TRUE(ads.IsRoutineRunning("AdsReady40secIE"));
    const Lines lines = LinesSince(s.world, from);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], "result - ") << "the text held then: empty after the earlier record";
    s.world.RunFor(40.0);
    EXPECT_TRUE(ads.AdsReady);
}

TEST(AdsManagerTest, AdvertHooksReleaseTheThrottleAndShowTheMessagePanel) {
    AdsScene s;
    // The pointer is not lifted anywhere in this test, so the throttle is let go by ReklamaStart()
    // while the press is still held.
    s.world.input().PointerPress(testing::kGameViewPoint);
    s.Ticks(5);
    ASSERT_TRUE(s.player().moove_bool());
    s.game().ReklamaStart();
    EXPECT_FALSE(s.player().moove_bool());

    EXPECT_FALSE(s.ui.message_panel->active_self());
    s.ads().ShowMessageVoid();
    EXPECT_TRUE(s.ui.message_panel->active_self());
    s.ads().AnalitikaLvl(9);
    EXPECT_EQ(s.ads().Lvl, 9);
}

}  // namespace
}  // namespace loopline
