/*
 * Stores each setting next to a flag that its setter raises, so a value equal to the default can
 * still be told from one that was never set. The log file name is kept whole and split only when
 * asked for.
 */
#include "ConfigIniGlobals.h"

ConfigIniGlobals::ConfigIniGlobals()
    : has_run_times_(false),
      run_times_(0),
      has_log_file_name_(false),
      has_stop_on_error_(false),
      stop_on_error_(false),
      has_user_interrupt_(false),
      user_interrupt_(false),
      has_do_not_skip_test_(false),
      do_not_skip_test_(false),
      has_enable_services_(false),
      enable_services_(false) {}

// The values themselves stay, so a getter called without testing its flag can return a setting
// from before the call.
void ConfigIniGlobals::Clear() {
  has_run_times_ = false;
  has_log_file_name_ = false;
  has_stop_on_error_ = false;
  has_user_interrupt_ = false;
  has_do_not_skip_test_ = false;
  has_enable_services_ = false;
}

void ConfigIniGlobals::set_run_times(int run_times) {
  has_run_times_ = true;
  run_times_ = run_times;
}

void ConfigIniGlobals::set_log_file_name(std::string name) {
  has_log_file_name_ = true;
  log_file_name_ = std::move(name);
}

void ConfigIniGlobals::set_stop_on_error(bool value) {
  has_stop_on_error_ = true;
  stop_on_error_ = value;
}

void ConfigIniGlobals::set_user_interrupt(bool value) {
  has_user_interrupt_ = true;
  user_interrupt_ = value;
}

void ConfigIniGlobals::set_do_not_skip_test(bool value) {
  has_do_not_skip_test_ = true;
  do_not_skip_test_ = value;
}

void ConfigIniGlobals::set_enable_services(bool value) {
  has_enable_services_ = true;
  enable_services_ = value;
}

// Either separator counts, whichever comes last: "logs/day\run1" gives "logs/day\" here and "run1"
// from log_file_name(). A name ending in a separator gives an empty base name.
std::string ConfigIniGlobals::log_file_folder() const {
  const size_t separator = log_file_name_.find_last_of("\\/");
  return separator == std::string::npos ? std::string() : log_file_name_.substr(0, separator + 1);
}

std::string ConfigIniGlobals::log_file_name() const {
  const size_t separator = log_file_name_.find_last_of("\\/");
  return separator == std::string::npos ? log_file_name_ : log_file_name_.substr(separator + 1);
}
