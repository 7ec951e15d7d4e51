#pragma once

#include <string>

// Section and key names of config.ini. The reader upper-cases names before comparing, so
// these are all upper case.
namespace ConfigKeys {

inline const std::string GLOBAL_SECTION = "GLOBAL";
inline const std::string LOG_FILE_NAME = "LOG_FILE_NAME";
inline const std::string RUN_TIMES = "RUN_TIMES";
inline const std::string STOP_ON_ERROR = "STOP_ON_ERROR";
inline const std::string USER_INTERRUPT = "USER_INTERRUPT";
inline const std::string DO_NOT_SKIP_TEST = "DO_NOT_SKIP_TEST";
inline const std::string ENABLE_SERVICES = "ENABLE_SERVICES";

}  // namespace ConfigKeys
