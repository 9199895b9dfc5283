// A 16550's receive trigger at one byte while the program holds the port.
//
// Interface summary:
//   RxTrigger(sysfs)        nothing changed yet; sysfs is where the kernel's attributes are
//                           ("/sys", or a test's folder laid out like it)
//   take(fd, com)           where the tty on fd has a settable trigger (its rx_trig_bytes),
//                           sets it to 1 and keeps the old value; where that file is not
//                           writable, says so in the wire trace of COMn, once for this port
//   give_back()             the old value back, before the port is let go
//
// With the trigger at its default of 8 the FIFO holds the last bytes of each reply below the
// trigger until its character time-out, about four byte times: twice a memory in a download.
// A program reading the chip itself saw every byte at once; one byte reaches that again.
#pragma once

#include <string>

namespace pc {

class RxTrigger {
  public:
    explicit RxTrigger(std::string sysfs = "/sys");
    ~RxTrigger();
    RxTrigger(const RxTrigger&) = delete;
    RxTrigger& operator=(const RxTrigger&) = delete;

    void take(int fd, int com);
    void give_back();

  private:
    std::string sysfs_;
    std::string attribute_;  // the file changed, empty while nothing is
    std::string old_;        // its value before
    bool told_ = false;      // the trace says once that the file was not writable
};

}  // namespace pc
