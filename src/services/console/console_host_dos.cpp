#include "services/console/console_host_dos.h"

#include <cstdint>

#include "dos/interrupts_dos.h"

namespace korvalix {

bool DosConsoleHost::isConsole(int handle) {
  dos::Registers registers;
  registers.ax = 0x4400;
  registers.bx = static_cast<std::uint16_t>(handle);
  if (!dos::callDosSettled(registers)) return false;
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
  dos::callDosSettled(registers);
}

// The null device holds no byte: its input ends at once. DOS reads nothing from it; some
// emulators read endless 00h bytes there, which no prompt would ever take.
StreamRead DosConsoleHost::readStream(char& byte) {
  if (input_ == Input::Unknown) {
    dos::Registers information;
    information.ax = 0x4400;
    information.bx = 0;
    const bool known = dos::callDosSettled(information);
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
  if (!dos::callDosSettled(registers) || registers.ax == 0) return StreamRead::End;
  return StreamRead::Byte;
}

// Function 06h takes DL = FFh for input, not output: that byte, which no text of the frame
// holds, is not written.
void DosConsoleHost::writeDirect(char byte) {
  if (static_cast<std::uint8_t>(byte) == 0xFF) return;
  dos::Registers registers;
  registers.ax = 0x0600;
  registers.dx = static_cast<std::uint8_t>(byte);
  dos::callDosSettled(registers);
}

}  // namespace korvalix
