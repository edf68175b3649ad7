/*
 * Checks that buying an upgrade and restoring its level at start-up lead to the same game, and
 * that a purchase debits, saves, records and plays effects while a restart only reapplies.
 * ShopScene writes the chosen levels to the store, starts the game and opens the menu, so a test
 * can click a button at once. Helpers turn the wagons, speeds and visible children into plain
 * values that are compared whole with a computed table. The parameterized suites walk the wagon
 * and capacity ladders up to level 10 and sample prices on all three ladders.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ParticleEffect.h"
#include "platform/SqlitePreferenceStore.h"
#include "support/GameFixture.h"
#include "support/StoreFiles.h"

namespace loopline {
namespace {

using testing::GameScene;

/// What a player sees of one wagon.
struct WagonLook {
    bool shown = false;
    bool last = false;
    bool vip = false;
    // The two looks are read from the scene objects, apart from the VIP flag, so a flag that
    // changes without its body, or the reverse, breaks the comparison.
    bool plain_look = false;
    bool vip_look = false;
    bool operator==(const WagonLook&) const = default;
};

std::vector<WagonLook> Wagons(const GameScene& s) {
    std::vector<WagonLook> looks;
    // All six wagons are listed, hidden ones included, because their flags and looks must match
    // the table too.
    for (int k = 0; k < 6; ++k) {
        const VagonController& wagon = s.wagon(k);
        // The second child of the wagon's first child holds both bodies: child 0 is the plain one,
        // child 1 the VIP one.
        const SceneObject* body_looks = wagon.object().child(0)->child(1);
        looks.push_back({wagon.object().active_self(), wagon.LastVagon, wagon.VipBool,
                         body_looks->child(0)->active_self(), body_looks->child(1)->active_self()});
    }
    return looks;
}

/// The wagons of the table for level L: shown up to L (at most 5), the last one shown is the
/// rearmost, and from level 5 on wagons 0 to L - 5 are VIP.
std::vector<WagonLook> ExpectedWagons(int level) {
    std::vector<WagonLook> looks;
    // Level 3 shows wagons 0 to 3 with wagon 3 last. From level 5 on all six are shown and wagon 5
    // stays last.
    const int last = std::min(level, 5);
    for (int k = 0; k < 6; ++k) {
        // Level 7 gives k <= 2, so wagons 0, 1 and 2 are VIP; level 10 gives k <= 5, the whole
        // train.
        const bool vip = level >= 5 && k <= level - 5;
        looks.push_back({k <= last, k == last, vip, !vip, vip});
    }
    return looks;
}

/// A game past the guide, loaded, with plenty of money.
struct ShopScene : GameScene {
    explicit ShopScene(WorldOptions options = {}, int speed = 0, int capacity = 0, int wagons = 0)
        : GameScene(std::move(options)) {
        store().SetInt("ConsentAccept", 1);
        store().SetInt("Obuch", 1);
        // A store file can already hold a balance from an earlier scene. Writing only when the key
        // is absent keeps what that scene left after its purchases.
        if (!store().HasKey("Money")) store().SetFloat("Money", 100000.0f);
        if (speed > 0) store().SetInt("speed_lvl", speed);
        if (capacity > 0) store().SetInt("capacity_lvl", capacity);
        if (wagons > 0) store().SetInt("wagon_lvl", wagons);
        Start();
        world.RunFor(1.0);
        // With the guide key stored, this opening raises no blocker and leaves the capacity card
        // visible, so all three ladders can be bought from.
        game().OpenUpgradeMenu();
    }
    // Takes a child index of the menu: 0 to 2 are the speed, capacity and wagon cards, 3 to 5
    // their full versions. This is not the slot numbering of ui.cards, where the wagon card has
    // two entries.
    SceneObject* card(int child) const { return ui.upgrade_menu->child(child); }
};

TEST(UpgradeTest, AFreshGameShowsWagonsZeroAndOneWithOneRearmost) {
    GameScene s;
    s.Start();
    EXPECT_EQ(Wagons(s), ExpectedWagons(1));
    EXPECT_TRUE(s.ui.usual_card->active_self());
    EXPECT_FALSE(s.ui.vip_card->active_self());
}

class WagonLevelTest : public ::testing::TestWithParam<int> {};

// Buying up to a level and restoring that level at start-up give the same train.
TEST_P(WagonLevelTest, PurchasesAndRestorationGiveTheTablesWagons) {
    const int level = GetParam();
    ShopScene bought;
    // The scene starts at level 1, so reaching a level takes one click fewer than its number: four
    // clicks for level 5.
    for (int l = 2; l <= level; ++l)
        ASSERT_TRUE(bought.Click("Upgrade_Wagons")) << l;
    EXPECT_EQ(bought.game().wagon_lvl, level);
    EXPECT_EQ(bought.store().GetInt("wagon_lvl", 0), level);
    EXPECT_EQ(Wagons(bought), ExpectedWagons(level));

    // The level is written straight to the store and nothing is clicked, so this train comes from
    // start-up alone.
    ShopScene restored({}, 0, 0, level);
    EXPECT_EQ(Wagons(restored), ExpectedWagons(level));
    for (const ShopScene* s : {&bought, &restored}) {
        EXPECT_EQ(s->ui.usual_card->active_self(), level < 5);
        EXPECT_EQ(s->ui.vip_card->active_self(), level >= 5);
        EXPECT_EQ(s->card(2)->active_self(), level < 10) << "the wagon card";
        EXPECT_EQ(s->card(5)->active_self(), level == 10) << "its full card";
    }
}

// Range leaves out its upper end, so the levels run from 2 to 10. That covers the change of card
// face at 5 and the full card at 10.
INSTANTIATE_TEST_SUITE_P(Levels, WagonLevelTest, ::testing::Range(2, 11));

// Level 5 is the one step that does two things: it adds the sixth wagon and turns the first one
// VIP. The rearmost mark has to move from wagon 4 to wagon 5 in the same purchase.
TEST(UpgradeTest, WagonLevelFiveInOnePurchase) {
    ShopScene s({}, 0, 0, 4);
    std::vector<int> plays;
    for (ParticleEffect* effect : s.player().Vagon_PS_Box)
        plays.push_back(effect->play_count());
    ASSERT_TRUE(s.Click("Upgrade_Wagons"));
    EXPECT_TRUE(s.train.wagons[5]->active_self());
    EXPECT_FALSE(s.wagon(4).LastVagon);
    EXPECT_TRUE(s.wagon(5).LastVagon);
    EXPECT_TRUE(s.wagon(0).VipBool);
    EXPECT_FALSE(s.wagon(1).VipBool);
    EXPECT_FALSE(s.ui.usual_card->active_self());
    EXPECT_TRUE(s.ui.vip_card->active_self());
    for (std::size_t k = 0; k < 6; ++k) {
        // Only the two wagons that changed play their effect, once each: wagon 0 for its VIP body
        // and wagon 5 for appearing.
        const int expected = plays[k] + (k == 0 || k == 5 ? 1 : 0);
        EXPECT_EQ(s.player().Vagon_PS_Box[k]->play_count(), expected) << k;
    }
}

struct SpeedValues {
    // Both Speeds() and the expected value fill this struct by position, so a change of field
    // order must be made in all three places.
    float MaxSpeed, MinSpeed, Uskorenie_Koef, Tormoz_Koef, TrainAnimatorSpeed;
    bool operator==(const SpeedValues&) const = default;
};

SpeedValues Speeds(const PlayerController& p) {
    return {p.MaxSpeed, p.MinSpeed, p.Uskorenie_Koef, p.Tormoz_Koef, p.TrainAnimatorSpeed};
}

TEST(UpgradeTest, TwoSpeedPurchasesAndARestartGiveExactlyTwoIncrements) {
    const std::string file = StoreFile("speed");
    SpeedValues expected = {testing::kSpeed.MaxSpeed, testing::kSpeed.MinSpeed,
                            testing::kSpeed.Uskorenie_Koef, testing::kSpeed.Tormoz_Koef, 1.0f};
    // The increments are added one at a time, not multiplied by two. Values such as 0.05f have no
    // exact binary form, so the rounding depends on how the sum is built, and the comparison below
    // is exact.
    for (int i = 0; i < 2; ++i) {
        expected.MaxSpeed += 0.0625f;
        expected.MinSpeed += 0.009375f;
        expected.Uskorenie_Koef += 0.000625f;
        expected.Tormoz_Koef += 0.003125f;
        expected.TrainAnimatorSpeed += 0.05f;
    }
    {
        // The inner scope destroys the first scene before the second starts on the same file, so
        // the second can know the levels only from what was saved.
        ShopScene s(On(file));
        ASSERT_TRUE(s.Click("Upgrade_Speed"));
        ASSERT_TRUE(s.Click("Upgrade_Speed"));
        EXPECT_EQ(Speeds(s.player()), expected);
        EXPECT_EQ(s.train.locomotive_effect->play_count(), 2);
    }
    ShopScene s(On(file));
    // Two purchases from level 1 give level 3, and start-up must reapply two increments, not
    // three.
    EXPECT_EQ(s.game().speed_lvl, 3);
    EXPECT_EQ(Speeds(s.player()), expected) << "bit for bit";
    EXPECT_EQ(s.train.locomotive_effect->play_count(), 0) << "no effects at start-up";
}

TEST(UpgradeTest, ACapacityPurchaseReachesEveryStationAndEveryWagonShownOrNot) {
    ShopScene s;
    ASSERT_TRUE(s.Click("Upgrade_Capacity"));
    EXPECT_EQ(s.store().GetInt("capacity_lvl", 0), 2);
    // At wagon level 1 only wagons 0 and 1 are shown. Wagons 2 to 5 must still get the new seat
    // set, so that they already have it when a later purchase reveals them.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(s.wagon(k).NewPlaser, s.wagon(k).SpotsTransform->child(1)) << k;
        EXPECT_EQ(s.player().Vagon_PS_Box[static_cast<std::size_t>(k)]->play_count(), 1) << k;
    }
    const SceneObject& platform = s.stations[0].platforms[0]->object();
    EXPECT_TRUE(platform.child(1)->active_self());
    EXPECT_FALSE(platform.child(0)->active_self());
}

/// The children of `parent` that are shown, by index.
std::vector<std::size_t> ShownChildren(const SceneObject& parent) {
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < parent.child_count(); ++i)
        if (parent.child(i)->active_self()) shown.push_back(i);
    return shown;
}

class CapacityLevelTest : public ::testing::TestWithParam<int> {};

// Every level up to the top one switches each platform to its layout and each wagon to its
// seat set, with the slots and seats of that level.
TEST_P(CapacityLevelTest, EachPurchaseShowsTheLevelsLayoutAndSeatSet) {
    const int level = GetParam();
    ShopScene s({}, 0, level > 2 ? level - 1 : 0);  // a stored level is at least 2
    ASSERT_TRUE(s.Click("Upgrade_Capacity"));
    ASSERT_EQ(s.game().capacity_lvl, level);
    // Levels count from 1 while children and table entries count from 0, so level 7 uses child 6
    // and entry 6.
    const std::size_t index = static_cast<std::size_t>(level - 1);
    const PlaceController& platform = *s.stations[0].platforms[0];
    // Comparing the whole list of visible children also catches an old layout that was left on
    // beside the new one.
    EXPECT_EQ(ShownChildren(platform.object()), std::vector<std::size_t>{index});
    EXPECT_EQ(platform.Mob_Box.size(), static_cast<std::size_t>(PlatformSettings{}.slots[index]));
    for (int k = 0; k < 6; ++k) {
        const VagonController& wagon = s.wagon(k);
        EXPECT_EQ(wagon.NewPlaser, wagon.SpotsTransform->child(index)) << k;
        EXPECT_EQ(ShownChildren(*wagon.SpotsTransform), std::vector<std::size_t>{index}) << k;
        EXPECT_EQ(wagon.PassajireBox.size(), static_cast<std::size_t>(SeatSettings{}.seats[index]))
            << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, CapacityLevelTest, ::testing::Range(2, 11));

TEST(UpgradeTest, TheMenuReachesItsCardsByPosition) {
    // The game shows and hides cards by child index; any other child before them shifts them.
    GameScene s;
    // Each full card sits three places after the card it replaces, in the same ladder order.
    const char* names[] = {"SpeedCard",     "CapacityCard",     "WagonsCard",
                           "SpeedFullCard", "CapacityFullCard", "WagonsFullCard"};
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(s.ui.upgrade_menu->child(i)->name(), names[i]) << i;
}

TEST(UpgradeTest, TheCapacityPurchaseToLevelTenKeepsTheCardHiddenAsTheBlockerGoes) {
    GameScene s;
    // One click takes level 9 to the top. The guide key is left out of the store, so the guide's
    // step still runs when the menu opens.
    s.store().SetInt("capacity_lvl", 9);
    s.store().SetFloat("Money", 100000.0f);
    s.StartAndAccept();
    s.game().OpenUpgradeMenu();  // the guide's menu step: blocker up, capacity card hidden
    ASSERT_TRUE(s.ui.tutorial_blocker->active_self());
    ASSERT_FALSE(s.ui.upgrade_menu->child(1)->active_self());
    ASSERT_TRUE(s.Click("BuyButton_Obuch"));
    EXPECT_EQ(s.game().capacity_lvl, 10);
    EXPECT_FALSE(s.ui.tutorial_blocker->active_self());
    // Ending the guide normally brings the capacity card back, but at level 10 the full card has
    // taken its place, so the card must stay hidden.
    EXPECT_FALSE(s.ui.upgrade_menu->child(1)->active_self());
    EXPECT_TRUE(s.ui.upgrade_menu->child(4)->active_self());
    // The speed card is another ladder's and stays.
    EXPECT_TRUE(s.ui.upgrade_menu->child(0)->active_self());
}

struct DebitCase {
    const char* button;
    int slot;   // the ladder
    int card;   // the card slot showing its price: the wagon card has two faces
    int level;  // before the purchase
    // Chooses the label to read: cost_1000 for prices of 1,000 and above, cost for the rest.
    bool thousands;
    const char* shown;
    float price;
};

class DebitTest : public ::testing::TestWithParam<DebitCase> {};

TEST_P(DebitTest, TheDebitIsThePriceTheCardShowed) {
    const DebitCase& c = GetParam();
    // Only the ladder under test gets a stored level; the other two receive 0 and stay at their
    // default.
    ShopScene s({}, c.slot == 0 ? c.level : 0, c.slot == 1 ? c.level : 0,
                c.slot == 2 ? c.level : 0);
    const CardLabels& card = s.ui.cards[static_cast<std::size_t>(c.card)];
    const Text* label = c.thousands ? card.cost_1000 : card.cost;
    // The label must be visible through its parents as well, which proves that the row names the
    // wagon face the player sees at that level.
    ASSERT_TRUE(label->object().active_in_hierarchy());
    EXPECT_EQ(label->text, c.shown);
    const float before = s.game().Money;
    ASSERT_TRUE(s.Click(c.button));
    // The balance and the prices are whole numbers small enough for a float to hold exactly, so
    // the difference can be compared without a tolerance.
    EXPECT_EQ(before - s.game().Money, c.price);
    EXPECT_EQ(s.store().GetFloat("Money", 0.0f), s.game().Money) << "the debit is saved";
}

// The rows for levels 5 and 6 of the speed ladder sit on both sides of the switch to thousands,
// 999 and 1,000. The wagon rows cover both faces: slot 2 at level 2 and slot 3 at level 7.
INSTANTIATE_TEST_SUITE_P(
    Ladders, DebitTest,
    ::testing::Values(DebitCase{"Upgrade_Speed", 0, 0, 1, false, "50", 50},
                      DebitCase{"Upgrade_Speed", 0, 0, 5, false, "999", 999},
                      DebitCase{"Upgrade_Speed", 0, 0, 6, true, "1.0K", 1000},
                      DebitCase{"Upgrade_Capacity", 1, 1, 3, false, "400", 400},
                      DebitCase{"Upgrade_Capacity", 1, 1, 5, true, "1.2K", 1200},
                      DebitCase{"Upgrade_Wagons", 2, 2, 2, false, "300", 300},
                      DebitCase{"Upgrade_Wagons", 2, 3, 7, true, "4.5K", 4500}),
    [](const auto& info) {
        // Test names must be unique within a suite, and one button appears in several rows, so the
        // level is added.
        return std::string(info.param.button) + "_at_" + std::to_string(info.param.level);
    });

TEST(UpgradeTest, AnUnknownNameGivesOnlyTheSuccessPulse) {
    ShopScene s;
    // The whole store is copied, so a stray key written under the unknown name would show up as
    // well as a changed level.
    const auto keys = s.store().Entries();
    const std::size_t lines = s.world.device().log().size();
    const int pulses = s.world.haptics().pulses();
    const std::vector<WagonLook> wagons = Wagons(s);
    const std::string level_label = s.ui.cards[0].level->text;
    s.game().UpgradeVoid("Turbo");
    EXPECT_EQ(s.world.haptics().pulses(), pulses + 1);
    EXPECT_EQ(s.store().Entries(), keys);
    EXPECT_EQ(s.world.device().log().size(), lines);
    EXPECT_EQ(s.game().Money, 100000.0f);
    EXPECT_EQ(s.game().speed_lvl, 1);
    EXPECT_EQ(s.game().capacity_lvl, 1);
    EXPECT_EQ(s.game().wagon_lvl, 1);
    EXPECT_EQ(Wagons(s), wagons);
    EXPECT_EQ(s.ui.cards[0].level->text, level_label);
}

TEST(UpgradeTest, AFullLadderBuysNothingEvenWhenCalled) {
    ShopScene s({}, 10, 10, 10);
    const auto keys = s.store().Entries();
    const int pulses = s.world.haptics().pulses();
    for (const char* name : {"Speed", "Capacity", "Wagons"})
        s.game().UpgradeVoid(name);
    EXPECT_EQ(s.game().speed_lvl, 10);
    EXPECT_EQ(s.game().capacity_lvl, 10);
    EXPECT_EQ(s.game().wagon_lvl, 10);
    EXPECT_EQ(s.game().Money, 100000.0f);
    EXPECT_EQ(s.store().Entries(), keys);
    // The pulse does not depend on a purchase: each of the three calls gives one although no
    // money, level or stored key changes.
    EXPECT_EQ(s.world.haptics().pulses(), pulses + 3);
    EXPECT_FALSE(s.ui.upgrade_menu->child(0)->active_self());
    EXPECT_FALSE(s.ui.upgrade_menu->child(1)->active_self());
    EXPECT_FALSE(s.ui.upgrade_menu->child(2)->active_self());
}

struct RecordCase {
    const char* button;
    const char* event;
};

class UpgradeRecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(UpgradeRecordTest, APurchaseRecordsTheNewLevelAndPulses) {
    ShopScene s;
    // Remembers where the log ends before the click, so that only lines added by the purchase are
    // compared.
    const std::size_t from = s.world.device().log().size();
    const int pulses = s.world.haptics().pulses();
    ASSERT_TRUE(s.Click(GetParam().button));
    const std::vector<std::string>& log = s.world.device().log();
    const std::vector<std::string> lines(log.begin() + static_cast<std::ptrdiff_t>(from),
                                         log.end());
    // The purchase adds exactly two lines, the event name and then its parameter. The level
    // recorded is the one reached, 2, not the one left.
    EXPECT_EQ(lines, (std::vector<std::string>{GetParam().event, "Lvl - 2"}));
    EXPECT_EQ(s.ads().eventName, GetParam().event);
    EXPECT_EQ(s.ads().parameters, (AnalyticsParameters{{"Lvl", AnalyticsValue(2)}}));
    EXPECT_EQ(s.ads().parameters.capacity(), 1u);
    EXPECT_EQ(s.world.haptics().pulses(), pulses + 1);
}

INSTANTIATE_TEST_SUITE_P(Ladders, UpgradeRecordTest,
                         ::testing::Values(RecordCase{"Upgrade_Speed", "Upgrade_Speed"},
                                           RecordCase{"Upgrade_Capacity", "Upgrade_Capacity"},
                                           RecordCase{"Upgrade_Wagons", "Upgrade_Wagons"}),
                         [](const auto& info) { return std::string(info.param.button); });

TEST(UpgradeTest, StartUpReappliesLevelsWithoutEffectsDebitsOrRecords) {
    GameScene s;
    s.store().SetInt("speed_lvl", 4);
    s.store().SetInt("capacity_lvl", 6);
    s.store().SetInt("wagon_lvl", 8);
    // A balance that no default would give: a debit or a reset during start-up would change it.
    s.store().SetFloat("Money", 777.0f);
    s.Start();
    EXPECT_EQ(s.game().Money, 777.0f);
    EXPECT_TRUE(s.world.device().log().empty());
    EXPECT_EQ(s.train.locomotive_effect->play_count(), 0);
    for (ParticleEffect* effect : s.player().Vagon_PS_Box)
        EXPECT_EQ(effect->play_count(), 0);
    // For level 8 the table shows all six wagons, with 0 to 3 as VIP and wagon 5 last.
    EXPECT_EQ(Wagons(s), ExpectedWagons(8));
    // Capacity level 6 selects seat set 5, counted from 0.
    EXPECT_EQ(s.wagon(3).NewPlaser, s.wagon(3).SpotsTransform->child(5));
}

}  // namespace
}  // namespace loopline
