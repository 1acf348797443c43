#include "kits/crashreport/crash_report_driver.h"

#include <stdexcept>

namespace kits::crashreport {

CrashReportDriver::CrashReportDriver() {
  // Throwing here skips the destructor, so the live driver's flag and recorded state survive.
  if (s_live) throw std::logic_error("a CrashReportDriver is already live");
  s_live = true;
  kit().ResetForTests();
}

CrashReportDriver::~CrashReportDriver() {
  kit().ResetForTests();
  s_live = false;
}

}  // namespace kits::crashreport
