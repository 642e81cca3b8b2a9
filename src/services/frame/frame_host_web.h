#pragma once

#include "services/frame/frame_host.h"

namespace korvalix {

// The page as the program's frame: the command tail is the page's command-line field, and how
// the run ended (with its exit status) goes back to the page as the run's result. The page has no
// break key to catch: a run ends only by its own end.
class WebFrameHost final : public FrameHost {
 public:
  Text commandTail() override;
  // The page tells the player the outcome in words of its own.
  void tellEnd(int exitStatus, SessionEnd session, MessageCode reported) override;
};

}  // namespace korvalix
