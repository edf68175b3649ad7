/*
 * Keeps the flag that paces adverts and composes analytics records, without showing an advert or
 * sending a record. A restart clears AdsReady and starts a named routine that sets it again after
 * its wait. The two waits share that one flag, so only one may be pending. A record is built in
 * order: BeginRecord replaces the previous one, AddParameter appends and logs, SendIventVoid ends
 * it. The advert event handlers use both parts and tell GC when an advert has closed or failed to
 * display.
 */
#include "ads/AdsManager.h"

#include <algorithm>
#include <cmath>

#include "game/GameController.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace loopline {

void AdsManager::Start() {
    GC = object().GetComponent<GameController>();
}

void AdsManager::AdsInitialize() {
    AdsReady30sec();
}

void AdsManager::AdsLoading() {
    AdsReady30sec();
}

void AdsManager::AdsReady30sec() {
    // Both waits are stopped, whichever was started last, because one left running would raise
    // AdsReady on its own schedule. With 50 of its 60 seconds gone, an old wait would cut the new
    // one to 10.
    StopRoutine("AdsReady30secIE");
    StopRoutine("AdsReady40secIE");
    AdsReady = false;
    StartRoutine("AdsReady30secIE", AdsReady30secIE());
}

Routine AdsManager::AdsReady30secIE() {
    // The name is older than the wait: the pacing was lengthened to a minute.
    co_await WaitForSeconds(60.0);
    AdsReady = true;
}

void AdsManager::AdsReady40sec() {
    StopRoutine("AdsReady30secIE");
    StopRoutine("AdsReady40secIE");
    AdsReady = false;
    StartRoutine("AdsReady40secIE", AdsReady40secIE());
}

Routine AdsManager::AdsReady40secIE() {
    co_await WaitForSeconds(40.0);
    AdsReady = true;
}

void AdsManager::AnalitikaLvl(int newlvl) {
    Lvl = newlvl;
}

void AdsManager::LevelFinishAnalitika(int lvl, int trys) {
    BeginRecord("level_finish", 2);
    AddParameter("lvl", lvl);
    AddParameter("try", trys);
    SendIventVoid();
}

void AdsManager::ShowMessageVoid() {
    if (GC != nullptr && GC->MessagePanel != nullptr) GC->MessagePanel->SetActive(true);
}

void AdsManager::SendIventVoid() {
    // No analytics service is connected: the record stays in eventName and parameters, and the
    // platform question is all that remains of the send.
    if (world().device().IsAndroid()) return;
    if (world().device().IsAndroid()) return;
}

// Without an advert network these have nothing to do.
void AdsManager::AgreementYes() {}
void AdsManager::AgreementNo() {}
void AdsManager::InitializeInterstitialAds() {}
void AdsManager::LoadInterstitial() {}
void AdsManager::InitializeRewardedAds() {}
void AdsManager::LoadRewardedAd() {}
void AdsManager::RewardAdsShow() {}

// No advert is shown either; the request is only counted.
void AdsManager::InterserstitalAdsShow() {
    ++interstitial_requests_;
}

void AdsManager::OnInterstitialLoadedEvent(const std::string&) {
    retryAttempt = 0;
}

void AdsManager::OnInterstitialFailedEvent(const std::string&, int) {
    retryAttempt += 1;
    // The load is asked for by a name that CallOperation also lists. The count has already been
    // raised, so the first failure waits 2 seconds and the second 4, until a successful load sets
    // the count back to 0.
    Invoke("LoadInterstitial", static_cast<float>(RetryDelay(retryAttempt)));
}

// Unlike a dismissal, a failed display leaves the pacing alone: AdsReady keeps its value and no
// new minute begins.
void AdsManager::InterstitialFailedToDisplayEvent(const std::string&, int errorCode) {
    if (GC != nullptr) GC->ReklamaStop();
    BeginRecord("video_ads_failed", 3);
    AddParameter("ad_type", std::string("interstitial"));
    AddParameter("reason", errorCode);
    AddParameter("connection", Connection());
    SendIventVoid();
}

void AdsManager::OnInterstitialDismissedEvent(const std::string&) {
    AdsReady30sec();
    if (GC != nullptr) GC->ReklamaStop();
    BeginRecord("video_ads_watch", 3);
    AddParameter("ad_type", std::string("interstitial"));
    AddParameter("result", std::string("watched"));
    AddParameter("connection", Connection());
    SendIventVoid();
    video_ads_watch_result.clear();
}

void AdsManager::OnRewardedAdLoadedEvent(const std::string&) {
    retryAttempt2 = 0;
}

void AdsManager::OnRewardedAdFailedEvent(const std::string&, int) {
    retryAttempt2 += 1;
    Invoke("LoadRewardedAd", static_cast<float>(RetryDelay(retryAttempt2)));
}

void AdsManager::OnRewardedAdFailedToDisplayEvent(const std::string&, int errorCode) {
    if (GC != nullptr) GC->ReklamaStop();
    BeginRecord("video_ads_failed", 4);
    AddParameter("ad_type", std::string("rewarded"));
    AddParameter("placement", reward_ad_placement);
    AddParameter("reason", errorCode);
    AddParameter("connection", Connection());
    SendIventVoid();
}

void AdsManager::OnRewardedAdDisplayedEvent(const std::string&) {}

void AdsManager::OnRewardedAdClickedEvent(const std::string&) {}

void AdsManager::OnRewardedAdDismissedEvent(const std::string&) {
    if (GC != nullptr) GC->ReklamaStop();
    // Only an advert watched to its end restarts the pacing here, with the shorter wait. An
    // earlier dismissal marks the result as canceled and leaves AdsReady and a pending wait as
    // they were.
    if (rewardfinish_Bool) {
        AdsReady40sec();
    } else {
        video_ads_watch_result = "canceled";
    }
    rewardfinish_Bool = false;
    // The record reads video_ads_watch_result, so the result is cleared only after this call;
    // clearing it first would report an empty text.
    video_ads_watch_Void();
    video_ads_watch_result.clear();
}

void AdsManager::BeginRecord(std::string name, std::size_t capacity) {
    eventName = std::move(name);
    world().device().DebugLog(eventName);
    parameters = AnalyticsParameters();
    parameters.reserve(capacity);
}

void AdsManager::AddParameter(std::string name, std::int32_t value) {
    std::string line = name + " - " + std::to_string(value);
    parameters.emplace_back(std::move(name), value);
    world().device().DebugLog(line);
}

void AdsManager::AddParameter(std::string name, std::string value) {
    // The log line must be composed first, since the next statement moves both name and value into
    // the record.
    std::string line = name + " - " + value;
    parameters.emplace_back(std::move(name), std::move(value));
    world().device().DebugLog(line);
}

// Runs a method from its text name and returns false for a name not listed. The argument goes
// unused, as none of these methods takes one. The retry handlers pass two of these names, so the
// spellings must stay in step.
bool AdsManager::CallOperation(std::string_view operation, std::string_view argument) {
    if (operation == "AdsInitialize") {
        AdsInitialize();
    } else if (operation == "AdsLoading") {
        AdsLoading();
    } else if (operation == "LoadInterstitial") {
        LoadInterstitial();
    } else if (operation == "LoadRewardedAd") {
        LoadRewardedAd();
    } else if (operation == "InterserstitalAdsShow") {
        InterserstitalAdsShow();
    } else if (operation == "RewardAdsShow") {
        RewardAdsShow();
    } else if (operation == "ShowMessageVoid") {
        ShowMessageVoid();
    } else if (operation == "AgreementYes") {
        AgreementYes();
    } else if (operation == "AgreementNo") {
        AgreementNo();
    } else {
        (void)argument;
        return false;
    }
    return true;
}

void AdsManager::video_ads_watch_Void() {
    BeginRecord("video_ads_watch", 5);
    AddParameter("ad_type", std::string("rewarded"));
    AddParameter("placement", reward_ad_placement);
    AddParameter("lvl", Lvl);
    AddParameter("result", video_ads_watch_result);
    AddParameter("connection", Connection());
    SendIventVoid();
}

int AdsManager::Connection() const {
    return world().device().InternetReachable() ? 1 : 0;
}

// Doubles the wait with each failure up to a cap: 1 attempt gives 2 seconds, 3 give 8, 6 give 64,
// and a seventh still gives 64 because of the min.
double AdsManager::RetryDelay(int attempts) {
    return std::pow(2.0, static_cast<double>(std::min(6, attempts)));
}

}  // namespace loopline
