#include "kits/admediation/ad_mediation_driver.h"

#include <stdexcept>
#include <utility>

namespace kits::admediation {

AdMediationDriver::AdMediationDriver(Answers answers) {
  // Thrown before anything changes: the destructor of a half-made driver does not run, so the live
  // driver keeps its flag and its state.
  if (s_live) throw std::logic_error("an AdMediationDriver is already live");
  s_live = true;
  kit().ResetForTests();
  // Must follow the reset, which puts answers_ back to Default; the other way round, Held would be
  // lost.
  kit().answers_ = answers;
}

AdMediationDriver::~AdMediationDriver() {
  kit().ResetForTests();
  s_live = false;
}

void AdMediationDriver::FireSdkInitialized(Delivery delivery) {
  Deliver(delivery, [] { kit().ReportInitialized(); });
}

void AdMediationDriver::FireRewardedLoaded(std::string unit, AdInfo info, Delivery delivery) {
  // The closure owns its strings, so a delivery in a later frame does not depend on the caller's
  // objects.
  Deliver(delivery, [unit = std::move(unit), info = std::move(info)] { kit().ReportLoaded(unit, info); });
}

void AdMediationDriver::FireRewardedLoadFailed(std::string unit, ErrorInfo error, Delivery delivery) {
  Deliver(delivery,
          [unit = std::move(unit), error = std::move(error)] { kit().ReportLoadFailed(unit, error); });
}

void AdMediationDriver::FireRewardedDisplayed(std::string unit, AdInfo info, Delivery delivery) {
  Deliver(delivery, [unit = std::move(unit), info = std::move(info)] {
    // Readiness goes first: a handler that asks IsRewardedAdReady gets false, and a load reported
    // from inside the handler is not erased afterwards.
    kit().ReportShown(unit);
    kit().events_.rewarded.displayed.Invoke(unit, info);
  });
}

void AdMediationDriver::FireRewardedFailedToDisplay(std::string unit, ErrorInfo error, AdInfo info,
                                                    Delivery delivery) {
  Deliver(delivery, [unit = std::move(unit), error = std::move(error), info = std::move(info)] {
    kit().ReportShown(unit);
    kit().events_.rewarded.failedToDisplay.Invoke(unit, error, info);
  });
}

void AdMediationDriver::FireRewardedClicked(std::string unit, AdInfo info, Delivery delivery) {
  Deliver(delivery, [unit = std::move(unit), info = std::move(info)] {
    kit().events_.rewarded.clicked.Invoke(unit, info);
  });
}

void AdMediationDriver::FireRewardedRevenuePaid(std::string unit, AdInfo info, Delivery delivery) {
  Deliver(delivery, [unit = std::move(unit), info = std::move(info)] {
    kit().events_.rewarded.revenuePaid.Invoke(unit, info);
  });
}

void AdMediationDriver::FireRewardedHidden(std::string unit, AdInfo info, Delivery delivery) {
  Deliver(delivery, [unit = std::move(unit), info = std::move(info)] {
    kit().events_.rewarded.hidden.Invoke(unit, info);
  });
}

void AdMediationDriver::FireRewardReceived(std::string unit, Reward reward, AdInfo info, Delivery delivery) {
  Deliver(delivery, [unit = std::move(unit), reward = std::move(reward), info = std::move(info)] {
    kit().events_.rewarded.rewardReceived.Invoke(unit, reward, info);
  });
}

}  // namespace kits::admediation
