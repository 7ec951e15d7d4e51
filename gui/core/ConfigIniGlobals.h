#pragma once

#include <cstdint>
#include <string>

#include "KavriGuiExport.h"

// The values of config.ini's section "GLOBAL". Each value has a has-flag saying whether the
// file set it; readers test the flag first and use their own default otherwise.
class KAVRI_GUI_EXPORT ConfigIniGlobals {
 public:
  ConfigIniGlobals();

  // Drops every has-flag; the stored log file name is left as it was.
  void Clear();

  void set_run_times(int run_times);
  void set_log_file_name(std::string name);
  void set_stop_on_error(bool value);
  void set_user_interrupt(bool value);
  void set_do_not_skip_test(bool value);
  void set_enable_services(bool value);

  bool HasRunTimes() const { return has_run_times_; }
  // The run count, 0 meaning until stopped. RUN_TIMES accepts any unsigned 32-bit number and
  // keeps its bits in the signed field; a count above the signed range can never be reached
  // as a loop bound, so it counts as until stopped too.
  int run_times() const { return run_times_ < 0 ? 0 : run_times_; }
  // The stored bits as the file gave them.
  int32_t raw_run_times() const { return run_times_; }
  bool HasLogFileName() const { return has_log_file_name_; }
  // Folder (with its trailing separator) and base name, without ".log".
  std::string log_file_path() const { return log_file_name_; }
  // Up to and including the last "\" or "/"; empty when there is none.
  std::string log_file_folder() const;
  // What follows the last "\" or "/".
  std::string log_file_name() const;
  bool HasStopOnError() const { return has_stop_on_error_; }
  bool stop_on_error() const { return stop_on_error_; }
  bool HasUserInterrupt() const { return has_user_interrupt_; }
  bool user_interrupt() const { return user_interrupt_; }
  bool HasDoNotSkipTest() const { return has_do_not_skip_test_; }
  bool do_not_skip_test() const { return do_not_skip_test_; }
  bool HasEnableServices() const { return has_enable_services_; }
  bool enable_services() const { return enable_services_; }

 private:
  bool has_run_times_;
  int32_t run_times_;
  bool has_log_file_name_;
  std::string log_file_name_;
  bool has_stop_on_error_;
  bool stop_on_error_;
  bool has_user_interrupt_;
  bool user_interrupt_;
  bool has_do_not_skip_test_;
  bool do_not_skip_test_;
  bool has_enable_services_;
  bool enable_services_;
};
