#include "services/console/console_host_dos.h"

#include <cstdint>

#include "dos/interrupts_dos.h"

namespace korvalix {

namespace {

// A call on a standard handle: one that a critical error abandoned counts as failed, and DOS is
// put right before anything else is asked of it.
bool handleCall(dos::Registers& registers) {
  const dos::DosCall call = dos::callDos(registers);
  if (call.critical) dos::settleDos();
  return !call.carry;
}

}  // namespace

bool DosConsoleHost::isConsole(int handle) {
  dos::Registers registers;
  registers.ax = 0x4400;
  registers.bx = static_cast<std::uint16_t>(handle);
  if (!handleCall(registers)) return false;
  return (registers.dx & dos::DEVICE_CHARACTER) != 0 &&
         (registers.dx & (dos::DEVICE_CONSOLE_INPUT | dos::DEVICE_CONSOLE_OUTPUT)) != 0;
}

int DosConsoleHost::streamLineWidth() {
  dos::Registers registers;
  registers.ax = 0x0F00;
  dos::callVideo(registers);
  return registers.ah();
}

void DosConsoleHost::writeStream(char byte) {
  dos::Registers registers;
  registers.ax = 0x4000;
  registers.bx = 1;
  registers.cx = 1;
  registers.dx = dos::offsetOf(&byte);
  handleCall(registers);
}

// The null device holds no byte: its input ends at once. DOS reads nothing from it; some
// emulators read endless 00h bytes there, which no prompt would ever take.
StreamRead DosConsoleHost::readStream(char& byte) {
  if (input_ == Input::Unknown) {
    dos::Registers information;
    information.ax = 0x4400;
    information.bx = 0;
    const bool known = handleCall(information);
    input_ = known && (information.dx & dos::DEVICE_CHARACTER) != 0 &&
                     (information.dx & dos::DEVICE_NULL) != 0
                 ? Input::NullDevice
                 : Input::Other;
  }
  if (input_ == Input::NullDevice) return StreamRead::End;
  dos::Registers registers;
  registers.ax = 0x3F00;
  registers.bx = 0;
  registers.cx = 1;
  registers.dx = dos::offsetOf(&byte);
  if (!handleCall(registers) || registers.ax == 0) return StreamRead::End;
  return StreamRead::Byte;
}

}  // namespace korvalix
