/*
 * Turns the timed machine's last transition second and projected duration into figures for views,
 * all measured against one frozen time so a refresh pass reads a single instant. freezeTime() sets
 * that time, and the readers then add or subtract the machine's values. A reader missing a value
 * it needs logs a debug warning and returns 0 or the present date instead of failing.
 */
#include "engine/TimedStateMachineViewModel.h"

#include "engine/Clock.h"
#include "engine/EngineLog.h"
#include "engine/TimedStateMachine.h"
#include "platform/FatalError.h"

#include <algorithm>

namespace kr {

namespace {
void debugPrint(const char* text) { qCDebug(lcEngine).noquote() << text; }
} // namespace

TimedStateMachineViewModel::TimedStateMachineViewModel(
    std::shared_ptr<TimedStateMachine> stateMachine)
    : stateMachine_(std::move(stateMachine)) {
  // Every reader dereferences the machine, so a null one stops the program here.
  KR_ASSERT(stateMachine_ != nullptr, QStringLiteral("view model without a timed machine"));
}

void TimedStateMachineViewModel::freezeTime() {
  const double previous = frozenTime_;
  frozenTime_ = Clock::now();
  // A clock set back behind the last second the machine counted: the machine
  // waits for it to catch up, and the figures hold as they last stood within
  // that second rather than run backwards from it.
  const auto& last = stateMachine_->lastStateTransitionSecond();
  // With no transition second yet, nothing has been counted, and the plain clock time stands.
  if (!last)
    return;
  // Example: last 1000 and elapsed 30 give 1030. If the clock reads 1020, a previous frozen time
  // of 1030.6 stays as it is, while a previous one of 990 becomes 1030.
  const double counted = static_cast<double>(*last + stateMachine_->elapsedSeconds());
  if (frozenTime_ < counted)
    frozenTime_ = std::clamp(previous, counted, counted + 1.0);
}

double TimedStateMachineViewModel::elapsedSeconds() const {
  const auto& last = stateMachine_->lastStateTransitionSecond();
  if (!last) {
    debugPrint("Warning: elapsedSeconds on TimedStateMachineViewModel called before "
               "lastStateTransitionSecond was initialized");
    return 0.0;
  }
  return frozenTime_ - static_cast<double>(*last);
}

double TimedStateMachineViewModel::remainingSeconds() const {
  const auto& last = stateMachine_->lastStateTransitionSecond();
  const auto& projected = stateMachine_->projectedDurationInSeconds();
  if (!last || !projected) {
    debugPrint("Warning: remainingSeconds on TimedStateMachineViewModel called before "
               "projectedDurationInSeconds was initialized");
    return 0.0;
  }
  // Example: last 1000, projected 1500 and frozen 2200 leave 300. Frozen at 2600, the result is 0
  // rather than -100.
  const double remaining = static_cast<double>(*last + *projected) - frozenTime_;
  return remaining > 0.0 ? remaining : 0.0;
}

double TimedStateMachineViewModel::totalSeconds() const {
  const auto& projected = stateMachine_->projectedDurationInSeconds();
  if (!projected) {
    debugPrint("Warning: totalSeconds on TimedStateMachineViewModel called before "
               "projectedDurationInSeconds was initialized");
    return 0.0;
  }
  return static_cast<double>(*projected);
}

QDateTime TimedStateMachineViewModel::startDate() const {
  const auto& last = stateMachine_->lastStateTransitionSecond();
  if (!last)
    return Clock::nowAsDate();
  return Clock::dateFromReferenceSeconds(static_cast<double>(*last));
}

QDateTime TimedStateMachineViewModel::endDate() const {
  const auto& projected = stateMachine_->projectedDurationInSeconds();
  if (!projected) {
    debugPrint("Warning: endDate on TimedStateMachineViewModel called before "
               "projectedDurationInSeconds was initialized");
    return Clock::nowAsDate();
  }
  // Built on startDate(), so without a transition second it is now plus the projected length.
  return startDate().addSecs(*projected);
}

QDateTime TimedStateMachineViewModel::frozenNow() const {
  return Clock::dateFromReferenceSeconds(frozenTime_);
}

} // namespace kr
