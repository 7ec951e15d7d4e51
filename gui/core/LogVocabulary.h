#pragma once

#include <string>

// Words and line markers of the service's text log, and the translation keys of the
// report texts built from it.
namespace LogVocabulary {

// Resource section words.
inline const std::string RESOURCES = "RESOURCES";
inline const std::string RESOURCE_TYPE = "RESOURCE_TYPE";

// Test-block markers.
inline const std::string START_TESTS = "START TESTS";
inline const std::string STOP_TESTS = "STOP TESTS";

// Record kinds (also used as translation keys).
inline const std::string CRITICAL = "CRITICAL";
inline const std::string ERROR = "ERROR";
inline const std::string WARNING = "WARNING";
inline const std::string MESSAGE = "MESSAGE";
inline const std::string CODE = "CODE";
inline const std::string START = "START";
inline const std::string STOP = "STOP";

// Report texts (translation keys).
inline const std::string LOG_ENTRY_SUCCESS_MESSAGE = "LOG_ENTRY_SUCCESS_MESSAGE";
inline const std::string LOG_ENTRY_FAILED_MESSAGE = "LOG_ENTRY_FAILED_MESSAGE";
inline const std::string LOG_ENTRY_ABORTED_MESSAGE = "LOG_ENTRY_ABORTED_MESSAGE";
inline const std::string LOG_ENTRY_WARNING_MESSAGE = "LOG_ENTRY_WARNING_MESSAGE";
inline const std::string LOG_ENTRY_NOT_APPLICABLE_MESSAGE = "LOG_ENTRY_NOT_APPLICABLE_MESSAGE";
inline const std::string LOG_ENTRY_INVALID_MESSAGE = "LOG_ENTRY_INVALID_MESSAGE";
inline const std::string LOG_BROKEN_STATUS = "LOG_BROKEN_STATUS";
inline const std::string LOG_BROKEN_DESCRIPTION = "LOG_BROKEN_DESCRIPTION";
inline const std::string ENTRY = "ENTRY";

// Result words.
inline const std::string SUCCESS = "SUCCESS";
inline const std::string FAILED = "FAILED";
inline const std::string NOT_APPLICABLE = "NOT_APPLICABLE";
inline const std::string INVALID = "INVALID";
inline const std::string ABORTED = "ABORTED";
inline const std::string RESULT_WARNING = "WARNING";
inline const std::string WAITING = "WAITING";
inline const std::string RUNNING = "RUNNING";

// Device line words.
inline const std::string UDI = "UDI";
inline const std::string DISPLAY_NAME = "DISPLAY_NAME";
inline const std::string DISPLAYNAME = "DISPLAYNAME";
inline const std::string INDEX = "INDEX";
inline const std::string SEPARATOR = ":";

// Group and resource markers: the first three end in one blank, the last has none.
inline const std::string GROUP_BEGIN = "+++ ";
inline const std::string GROUP_END = "--- ";
inline const std::string RESOURCE_BEGIN = ">>> RESOURCE ";
inline const std::string RESOURCE_END = "<<< RESOURCE";

}  // namespace LogVocabulary
