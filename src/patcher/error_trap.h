#pragma once

#include "services/frame/trapping.h"
#include "services/run_error.h"

namespace korvalix {

// The session's guard around its existence test. While it is set, an ordinary RunError raised
// by the guarded steps abandons them and runs the handler in their place, never to return to
// the step that failed. It stays set while its handler runs but takes nothing then, so an
// error of the handler goes on outward to the report; nor does it ever take a fatal error, or
// any error once the frame has switched trapping off.
class ErrorTrap {
 public:
  explicit ErrorTrap(const Trapping& trapping) : trapping_(trapping) {}

  // Runs the body under the trap; true when it ran to its end, false when the handler ran.
  template <typename Body, typename Handler>
  bool guard(Body&& body, Handler&& handler);

  // Whether an error raised now would be taken.
  bool takes(const RunError& error) const {
    return error.isOrdinary() && trapping_.enabled && set_ && !handlerRunning_;
  }
  bool isSet() const { return set_; }
  bool handlerRunning() const { return handlerRunning_; }

 private:
  // Everything is put back before an error goes on, as nothing is unwound on its way.
  [[noreturn]] void passOn(const RunError& error) {
    set_ = handlerRunning_ = false;
    raiseRunError(error);
  }

  const Trapping& trapping_;
  bool set_ = false;
  bool handlerRunning_ = false;
};

template <typename Body, typename Handler>
bool ErrorTrap::guard(Body&& body, Handler&& handler) {
  set_ = true;
  RunError error;
  if (trapRunError(body, error)) {
    set_ = false;
    return true;
  }
  if (!takes(error)) passOn(error);
  // While the handler runs the trap takes nothing: an error of the handler goes on outward.
  handlerRunning_ = true;
  if (!trapRunError(handler, error)) passOn(error);
  set_ = handlerRunning_ = false;
  return false;
}

}  // namespace korvalix
