/*
 * Runs the single shared state machine of the work cycle. The first machine built registers itself
 * as the shared one, start() activates the initial state, and triggerTransition() swaps the
 * current state for the successor it links under a name. Every activation and deactivation is
 * checked to have reached the base class. Two counters, activations_ and slices_, feed the
 * identities that currentActivation() and currentSlice() hand to AskedAbout, so a question tied to
 * one activation or one slice stops holding once it changes. After each change the current state
 * is put behind the machine in the responder chain.
 */
#include "engine/StateMachine.h"

#include "engine/Clock.h"
#include "engine/EngineLog.h"
#include "engine/StateBase.h"
#include "platform/FatalError.h"
#include "platform/QnLog.h"

namespace kr {

namespace {
StateMachine* sharedMachine = nullptr;

// Clears the flag before the call so the check sees only what this call set; a flag left over from
// an earlier call would otherwise pass it.
void activateChecked(StateBase& state) {
  state.setSuperClassCalledFlag(false);
  state.activate();
  KR_ASSERT(
      state.superClassCalledFlag(),
      QStringLiteral("%1 class does not call [super activate] correctly").arg(state.className()));
}

void deactivateChecked(StateBase& state) {
  state.setSuperClassCalledFlag(false);
  state.deactivate();
  KR_ASSERT(
      state.superClassCalledFlag(),
      QStringLiteral("%1 class does not call [super deactivate] correctly").arg(state.className()));
}
} // namespace

StateMachine::StateMachine() : lastTransitionTime_(Clock::now()) {
  if (!sharedMachine)
    sharedMachine = this;
}

StateMachine::~StateMachine() {
  if (sharedMachine == this)
    sharedMachine = nullptr;
}

StateMachine& StateMachine::sharedStateMachine() {
  KR_ASSERT(sharedMachine != nullptr, QStringLiteral("there is no state machine"));
  return *sharedMachine;
}

void StateMachine::start() {
  KR_ASSERT(initialState_ != nullptr, QStringLiteral("StateMachine started without initial state"));
  KR_ASSERT(currentState_ == nullptr, QStringLiteral("StateMachine started twice"));
  currentState_ = initialState_;
  // The initial state counts as the first activation, and as the first slice if it already holds
  // one.
  ++activations_;
  if (currentState_->holdsSliceUnderway())
    ++slices_;
  activateChecked(*currentState_);
  reconfigureResponderChain();
}

void StateMachine::triggerTransition(const QString& name) {
  KR_ASSERT(currentState_ != nullptr,
            QStringLiteral("[StateMachine triggerTransition: '%1'] - the machine has not started")
                .arg(name));
  StateBase& old = *currentState_;
  qn_log(QStringLiteral("StateMachine: trigger transition: %1 of state: %2")
             .arg(name, old.description()));
  // The successor is found before the current state lets go, so that a name
  // it does not link leaves it as it was.
  bool declared = false;
  StateBase* target = old.exitNamed(name, &declared);
  if (!declared) {
    platformLog(
        QStringLiteral("triggerTransition Exception (see below for details): %1 has no exit "
                       "named '%2'")
            .arg(old.className(), name));
  }
  // Both an undeclared exit and a declared one with no successor end here, so nothing is
  // deactivated, counted or timed.
  if (!target) {
    qCCritical(lcEngine).noquote()
        << QStringLiteral("[StateMachine triggerTransition: '%1'] - transition target state is "
                          "not defined! %2 stays the current state")
               .arg(name, old.className());
    return;
  }

  // Taken before deactivation, so the interval covers this transition's own work.
  lastTransitionTime_ = Clock::now();
  // A slice is counted only on entering from a state that holds none. For example, idle to working
  // takes slices_ from 0 to 1, and working to a break page that also holds a slice keeps it at 1.
  if (target->holdsSliceUnderway() && !old.holdsSliceUnderway())
    ++slices_;
  deactivateChecked(old);
  currentState_ = target;
  ++activations_;
  activateChecked(*target);
  reconfigureResponderChain();
  qn_log(QStringLiteral("StateMachine: now in new state: %1").arg(currentState_->description()));
}

AskedAbout StateMachine::currentActivation() {
  const auto identity = [] {
    if (!sharedMachine)
      return QVariant();
    // Re-entering the same state raises activations_, so an identity taken before differs from the
    // new one even though the state's address is the same.
    return identityOf(reinterpret_cast<quintptr>(sharedMachine),
                      reinterpret_cast<quintptr>(sharedMachine->currentState_),
                      sharedMachine->activations_);
  };
  return AskedAbout(QStringLiteral("The page"), identity);
}

bool StateMachine::isSliceUnderway() {
  return sharedMachine && sharedMachine->currentState_ &&
         sharedMachine->currentState_->holdsSliceUnderway();
}

AskedAbout StateMachine::currentSlice() {
  const auto identity = [] {
    if (!isSliceUnderway())
      return QVariant();
    // Leaves out the state, so the identity survives moves between states of the same slice.
    return identityOf(reinterpret_cast<quintptr>(sharedMachine), sharedMachine->slices_);
  };
  return AskedAbout(QStringLiteral("The time slice"), identity);
}

double StateMachine::timeIntervalSinceLastTransition() const {
  return Clock::now() - lastTransitionTime_;
}

// Replaces the previous state as the machine's next responder.
void StateMachine::reconfigureResponderChain() { setNextResponder(currentState_); }

} // namespace kr
