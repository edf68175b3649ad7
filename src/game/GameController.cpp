#include "game/GameController.h"

namespace loopline {

void GameController::Start() {}
Routine GameController::LoadingIE() {
    co_return;
}
Routine GameController::LoadingAnimIE() {
    co_return;
}
void GameController::InterShowIE() {}
void GameController::InterShow() {}
Routine GameController::InterIE() {
    co_return;
}
void GameController::UpgradeLoading() {}
void GameController::MoneyToString() {}
void GameController::CostProverka() {}
void GameController::UpgradeVoid(const std::string&) {}
void GameController::OpenUpgradeMenu() {}
void GameController::CloseUpgradeMenu() {}
void GameController::OpenNewRails() {}
void GameController::PassajireSend(const std::string&, bool) {}
void GameController::MoneyPlus(int) {}
void GameController::MoneyMinis(int) {}
void GameController::OnApplicationPause(bool) {}
void GameController::ReklamaStart() {}
void GameController::ReklamaStop() {}
void GameController::AgreementOn() {}
void GameController::AgreementOff() {}
void GameController::PrivacyPolicy() {}
void GameController::SoundOn() {}
void GameController::SoundOff() {}
void GameController::VibrationOn() {}
void GameController::VibrationOff() {}
void GameController::SettingsOpen() {}
void GameController::SettingsClose() {}
void GameController::LowVibr() {}
void GameController::HighVibr() {}
bool GameController::CallOperation(std::string_view, std::string_view) {
    return false;
}

}  // namespace loopline
