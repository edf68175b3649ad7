#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Behaviour.h"

namespace loopline {

class GameController;

/// A parameter value of an analytics record: a 32-bit integer or a text.
using AnalyticsValue = std::variant<std::int32_t, std::string>;
/// The parameters of one record, in the order they were added.
using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;

/// The advert and analytics layer: paces interstitial requests and composes analytics records,
/// which go only to the debug log. No advert network is connected.
class AdsManager final : public Cloneable<AdsManager, Behaviour> {
  public:
    GameController* GC = nullptr;                ///< the game controller on the same object
    std::string adUnitId = "interstitial-unit";  ///< the advert account's interstitial unit
    int retryAttempt = 0;                        ///< consecutive failed interstitial loads
    std::string adUnitId2 = "rewarded-unit";     ///< the advert account's rewarded unit
    int retryAttempt2 = 0;                       ///< consecutive failed rewarded loads
    std::string eventName;                       ///< name of the record composed last
    AnalyticsParameters parameters;              ///< parameters of the record composed last
    std::string reward_ad_placement;             ///< placement reported with rewarded records
    bool rewardfinish_Bool = false;              ///< the rewarded advert was watched to its end
    bool AdsReady = false;                       ///< the pacing wait has run out
    int Lvl = 0;                                 ///< level reported in the rewarded watch record
    std::string video_ads_watch_result;          ///< result reported in the rewarded watch record

    void Start() override;
    void AdsInitialize();
    void AdsLoading();
    void AdsReady30sec();
    Routine AdsReady30secIE();
    void AdsReady40sec();
    Routine AdsReady40secIE();
    void AnalitikaLvl(int newlvl);
    void LevelFinishAnalitika(int lvl, int trys);
    void ShowMessageVoid();
    void SendIventVoid();

    void AgreementYes();
    void AgreementNo();
    void InitializeInterstitialAds();
    void LoadInterstitial();
    void InterserstitalAdsShow();
    void InitializeRewardedAds();
    void LoadRewardedAd();
    void RewardAdsShow();

    void OnInterstitialLoadedEvent(const std::string& adUnitId);
    void OnInterstitialFailedEvent(const std::string& adUnitId, int errorCode);
    void InterstitialFailedToDisplayEvent(const std::string& adUnitId, int errorCode);
    void OnInterstitialDismissedEvent(const std::string& adUnitId);
    void OnRewardedAdLoadedEvent(const std::string& adUnitId);
    void OnRewardedAdFailedEvent(const std::string& adUnitId, int errorCode);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, int errorCode);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId);
    void OnRewardedAdClickedEvent(const std::string& adUnitId);
    void OnRewardedAdDismissedEvent(const std::string& adUnitId);

    /// Starts a record: sets and logs the event name and gives it a fresh, empty parameter map
    /// with room for `capacity` parameters. The upgrade and junction purchases use it too.
    void BeginRecord(std::string name, std::size_t capacity);
    /// Adds one parameter and logs it as "name - value".
    void AddParameter(std::string name, std::int32_t value);
    void AddParameter(std::string name, std::string value);

    bool CallOperation(std::string_view operation, std::string_view argument) override;

    /// Interstitial requests that reached the layer; none is shown, so tests and the simulator
    /// read them here.
    int interstitial_requests() const { return interstitial_requests_; }

  private:
    void video_ads_watch_Void();
    int Connection() const;
    /// 2 to the power min(6, attempts) seconds.
    static double RetryDelay(int attempts);

    int interstitial_requests_ = 0;
};

}  // namespace loopline
