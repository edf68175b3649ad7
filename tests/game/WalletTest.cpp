/*
 * Checks how the balance is stored, shown and compared with prices. A balance written to the store
 * before Start() is read at start-up, turned into short text, copied to the player and used to
 * enable or lock the purchase controls. A fare or a debit changes the balance at run time and
 * saves it; for fares a spy store checks that the save comes before the display changes. A balance
 * equal to a price is enough, and a debit may take it below zero.
 */
#include <locale>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Image.h"
#include "platform/WorldSprite.h"
#include "support/GameFixture.h"

namespace loopline {
namespace {

using testing::GameScene;

struct ShortFormCase {
    float money;
    const char* shown;
};

class ShortFormTest : public ::testing::TestWithParam<ShortFormCase> {};

TEST_P(ShortFormTest, TheBalanceShowsInShortForm) {
    GameScene s;
    s.store().SetFloat("Money", GetParam().money);
    s.Start();
    EXPECT_EQ(s.money_text(), GetParam().shown);
    EXPECT_EQ(s.player().Money, GetParam().money) << "mirrored for the tap purchases";
}

// The unit is chosen before rounding: 999999 is below a million, so it stays in K and rounds to
// 1000.0K, while 1000000 becomes 1.0KK. 25340 is 25.34 thousand and loses its last digit. A
// negative balance gets no unit: -1500 is written out in full.
INSTANTIATE_TEST_SUITE_P(
    Balances, ShortFormTest,
    ::testing::Values(ShortFormCase{0, "0"}, ShortFormCase{999, "999"}, ShortFormCase{1000, "1.0K"},
                      ShortFormCase{1500, "1.5K"},
                      ShortFormCase{1250, "1.2K"},  // an exact half goes to the even digit
                      ShortFormCase{25340, "25.3K"}, ShortFormCase{999999, "1000.0K"},
                      ShortFormCase{1000000, "1.0KK"}, ShortFormCase{2345678, "2.3KK"},
                      ShortFormCase{-50, "-50"}, ShortFormCase{-1500, "-1500"}),
    [](const auto& info) {
        // Test names may hold letters, digits and underscores, so the minus sign is spelled out.
        const int m = static_cast<int>(info.param.money);
        return (m < 0 ? "minus_" : "") + std::to_string(m < 0 ? -m : m);
    });

/// A decimal comma, as a German machine would have it.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(WalletTest, TheShortFormIgnoresTheMachinesLocale) {
    // Streams created from here on take the comma unless they are given a locale of their own. The
    // locale owns the facet, so the bare new needs no delete.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    GameScene s;
    s.store().SetFloat("Money", 1500.0f);
    s.Start();
    // Put back after Start() but before the check, so the text was made under the comma and later
    // tests do not inherit it.
    std::locale::global(previous);
    EXPECT_EQ(s.money_text(), "1.5K");
}

struct PriceCase {
    float money;
    bool speed_affordable;   // the speed price is 50
    bool marker_affordable;  // the second marker costs 80
};

class AffordabilityTest : public ::testing::TestWithParam<PriceCase> {};

TEST_P(AffordabilityTest, ABalanceEqualToAPriceEnablesItsControl) {
    const PriceCase& c = GetParam();
    GameScene s;
    s.store().SetFloat("Money", c.money);
    s.Start();
    EXPECT_EQ(s.ui.upgrade_buttons[0]->interactable, c.speed_affordable);
    EXPECT_EQ(s.ui.upgrade_images[0]->picture,
              c.speed_affordable ? kButtonUsualPicture : kButtonLockPicture);
    EXPECT_EQ(s.ui.markers[1]->picture,
              c.marker_affordable ? kMarkerUnlockPicture : kMarkerLockPicture);
    EXPECT_EQ(s.ui.markers[0]->picture, kMarkerLockPicture) << "500 is out of reach";
    EXPECT_FALSE(s.ui.upgrade_buttons[1]->interactable) << "capacity costs 100";
}

// Pairs one below and at each limit: 49 and 50 for the speed price, 79 and 80 for the marker. None
// reaches the 100 for capacity or the 500 for the first marker.
INSTANTIATE_TEST_SUITE_P(Balances, AffordabilityTest,
                         ::testing::Values(PriceCase{49, false, false}, PriceCase{50, true, false},
                                           PriceCase{79, true, false}, PriceCase{80, true, true}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.money));
                         });

TEST(WalletTest, ALockedControlCannotBeClicked) {
    GameScene s;
    s.store().SetFloat("Money", 10.0f);
    s.store().SetInt("Obuch", 1);
    s.StartAndAccept();
    s.game().OpenUpgradeMenu();
    // Click() also returns false for a missing button, but then records a failure; passing here
    // means that the button was found and refused.
    EXPECT_FALSE(s.Click("Upgrade_Speed"));
    EXPECT_EQ(s.game().speed_lvl, 1);
    EXPECT_EQ(s.game().Money, 10.0f);
}

/// Remembers what the money display showed when "Money" was written.
class SpyStore final : public PreferenceStore {
  public:
    // Not owned. Null until the test points it at the scene's label, so writes made before that
    // are not recorded.
    const Text* display = nullptr;
    std::vector<std::string> shown_at_write;

    bool HasKey(std::string_view key) const override { return inner_.HasKey(key); }
    std::optional<PrefValue> Find(std::string_view key) const override { return inner_.Find(key); }
    void SetInt(std::string_view key, int value) override { inner_.SetInt(key, value); }
    void SetFloat(std::string_view key, float value) override {
        if (key == "Money" && display != nullptr) shown_at_write.push_back(display->text);
        inner_.SetFloat(key, value);
    }
    void Save() override { inner_.Save(); }
    std::vector<std::pair<std::string, PrefValue>> Entries() const override {
        return inner_.Entries();
    }

  private:
    MemoryPreferenceStore inner_;
};

struct FareCase {
    const char* figure;
    bool vip;
    float credited;
    const char* shown;
};

class FareTest : public ::testing::TestWithParam<FareCase> {};

TEST_P(FareTest, AFareIsCreditedSavedAndThenShown) {
    const FareCase& c = GetParam();
    auto spy = std::make_unique<SpyStore>();
    // Ownership of the spy moves into the options below; the reference still names the same
    // object, as moving the pointer does not move the store.
    SpyStore& store = *spy;
    store.SetFloat("Money", 990.0f);
    WorldOptions options;
    options.store = std::move(spy);
    GameScene s(std::move(options));
    store.display = s.ui.money_text;
    s.Start();
    ASSERT_EQ(s.money_text(), "990");
    store.shown_at_write.clear();

    s.game().PassajireSend(c.figure, c.vip);
    EXPECT_EQ(s.game().Money, 990.0f + c.credited);
    EXPECT_EQ(s.player().Money, 990.0f + c.credited);
    if (c.credited == 0.0f) {
        EXPECT_TRUE(store.shown_at_write.empty()) << "nothing written";
        EXPECT_EQ(s.money_text(), "990");
        return;
    }
    EXPECT_EQ(store.GetFloat("Money", -1.0f), 990.0f + c.credited);
    ASSERT_EQ(store.shown_at_write.size(), 1u);
    EXPECT_EQ(store.shown_at_write[0], "990") << "saved before the display changed";
    EXPECT_EQ(s.money_text(), c.shown);
}

// Fares are ten per type number and double for a VIP: type 3 as VIP pays 60, so 990 becomes 1050,
// shown as 1.0K. The Spot figure and type 6 pay nothing and leave the store untouched.
INSTANTIATE_TEST_SUITE_P(Figures, FareTest,
                         ::testing::Values(FareCase{"Stickman_Type_1_Vagon", false, 10, "1.0K"},
                                           FareCase{"Stickman_Type_3_Vagon", true, 60, "1.0K"},
                                           FareCase{"Stickman_Type_5_Vagon", false, 50, "1.0K"},
                                           FareCase{"Stickman_Type_5_Vagon", true, 100, "1.1K"},
                                           FareCase{"Stickman_Type_1_Spot", false, 0, "990"},
                                           FareCase{"Stickman_Type_6_Vagon", true, 0, "990"}),
                         [](const auto& info) {
                             return std::string(info.param.figure) + (info.param.vip ? "_vip" : "");
                         });

TEST(WalletTest, ADebitLargerThanTheBalanceLeavesANegativeBalance) {
    GameScene s;
    s.store().SetFloat("Money", 30.0f);
    s.Start();
    s.game().MoneyMinis(100);
    EXPECT_EQ(s.game().Money, -70.0f);
    EXPECT_EQ(s.money_text(), "-70");
    EXPECT_EQ(s.store().GetFloat("Money", 0.0f), -70.0f);
    EXPECT_FALSE(s.ui.upgrade_buttons[0]->interactable);
}

TEST(WalletTest, AfterASpeedPurchaseTheControlComparesWithTheNextPrice) {
    // Speed costs 50 at level 1 and 120 at level 2.
    for (float money : {169.0f, 170.0f}) {
        GameScene s;
        s.store().SetFloat("Money", money);
        s.store().SetInt("Obuch", 1);
        s.StartAndAccept();
        s.game().OpenUpgradeMenu();
        ASSERT_TRUE(s.Click("Upgrade_Speed"));
        EXPECT_EQ(s.game().Money, money - 50.0f);
        // 169 leaves 119, one short of 120, and the control locks; 170 leaves exactly 120 and it
        // stays enabled.
        EXPECT_EQ(s.ui.upgrade_buttons[0]->interactable, money - 50.0f >= 120.0f) << money;
    }
}

}  // namespace
}  // namespace loopline
