#include "services/console/console_host_dos.h"

#include <cstdint>

#include "dos/interrupts_dos.h"

namespace korvalix {

namespace {

constexpr std::uint16_t CHARACTER_DEVICE = 0x0080;
constexpr std::uint16_t CONSOLE_INPUT = 0x0001;
constexpr std::uint16_t CONSOLE_OUTPUT = 0x0002;
constexpr std::uint16_t NULL_DEVICE = 0x0004;

std::uint16_t address(const void* bytes) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(bytes));
}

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
  return (registers.dx & CHARACTER_DEVICE) != 0 &&
         (registers.dx & (CONSOLE_INPUT | CONSOLE_OUTPUT)) != 0;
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
  registers.dx = address(&byte);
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
    input_ =
        known && (information.dx & CHARACTER_DEVICE) != 0 && (information.dx & NULL_DEVICE) != 0
            ? Input::NullDevice
            : Input::Other;
  }
  if (input_ == Input::NullDevice) return StreamRead::End;
  dos::Registers registers;
  registers.ax = 0x3F00;
  registers.bx = 0;
  registers.cx = 1;
  registers.dx = address(&byte);
  if (!handleCall(registers) || registers.ax == 0) return StreamRead::End;
  return StreamRead::Byte;
}

}  // namespace korvalix
