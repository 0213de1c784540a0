/*
 * Starts the framework singletons for the root's start-up and passes the audio sources and the ad
 * unit id on to them; InitManagers has to run before the other two.
 */
#include "app/InitEntry.h"

#include "frame/FactoryManager.h"
#include "frame/LogManager.h"
#include "frame/ResManager.h"
#include "frame/UIManager.h"
#include "services/AdsManager.h"
#include "services/AudioManager.h"
#include "services/TenjinManager.h"

namespace quorbit {

void InitEntry::InitManagers() {
  // Init only forces the instance into being; the order is the order they start in.
  if (auto* t = services::TenjinManager::Instance()) t->Init();
  if (auto* f = frame::FactoryManager::Instance()) f->Init();
  services::AudioManager::Instance()->Init();
  frame::ResManager::Instance()->Init();
  // This is frame::UIManager, a different class from the frame::UIManger that the root creates
  // later.
  frame::UIManager::Instance()->Init();
  services::AdsManager::Instance()->Init();
  frame::LogManager::Init3rdLogSDK();
}

void InitEntry::InitAudioManager(const std::vector<engine::AudioSource*>& source) {
  services::AudioManager::Instance()->InitAudioSource(source);
}

void InitEntry::InitAdsManager(const std::string& rewardedAdUnitId) {
  services::AdsManager::Instance()->InitAdUnits(rewardedAdUnitId);
}

}  // namespace quorbit
