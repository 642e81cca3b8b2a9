#pragma once

#include "services/frame/frame_host.h"

namespace korvalix {

// The page as the program's frame: the command tail is the page's command-line field, and the
// exit status goes back to the page as the run's result.
class WebFrameHost final : public FrameHost {
 public:
  DosVersion dosVersion() override;
  Text commandTail() override;
  // The page has no break key to catch: a run ends only by its own end.
  void installBreakHandler() override {}
  void restoreBreakHandler() override {}
  // Only the stream route uses it, and the page has none.
  void directOutput(char) override {}
  void emptyStep() override;
};

}  // namespace korvalix
