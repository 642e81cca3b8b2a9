#pragma once

#include <cstdint>

namespace korvalix {

// The session's calls of the services, each named by the offset of its resumption point in the
// session's code; the error report gives the offset of the call that failed.
enum class CallSite : std::uint16_t {
  BannerFirstBlank = 0x0024,
  BannerTitle = 0x0031,
  BannerCredit = 0x003E,
  BannerLastBlank = 0x004B,
  ConfirmPrompt = 0x0058,
  ConfirmKey = 0x0072,
  ConfirmEchoNo = 0x00A1,
  ConfirmEchoYes = 0x00B3,
  TargetName = 0x00C5,
  DefaultNameMessage = 0x0106,
  ExistenceOpen = 0x011A,
  ExistenceClose = 0x0124,
  NotFoundName = 0x0139,
  NotFoundMessage = 0x0146,
  NotApplied = 0x0153,
  UpdateOpen = 0x016D,
  SiteRead = 0x0193,
  PatchWrite = 0x01D2,
  PatchedName = 0x01DF,
  PatchedMessage = 0x01EC,
  PatchClose = 0x01F6,
  AlreadyPatchedName = 0x020B,
  AlreadyPatchedMessage = 0x0218,
  UndoPrompt = 0x0225,
  UndoKey = 0x023F,
  UndoDeclinedClose = 0x026E,
  RemovingMessage = 0x0283,
  RemovalWrite = 0x029E,
  RemovalReadBack = 0x02B9,
  SuccessMessage = 0x02E3,
  DoneMessage = 0x02F0,
  WrongVersionName = 0x0305,
  WrongVersionMessage = 0x0312,
  WrongVersionClose = 0x031C,
  SessionEnd = 0x0327,
};

}  // namespace korvalix
