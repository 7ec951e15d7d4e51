/*
 * Gives the source texts by which the program's wording is looked up in the translation files a
 * single set of C++ names, grouped by the screen or purpose they serve. Callers pass
 * TRANSLATIONS_CONTEXT together with one of the keys. Qt's translate call returns the source text
 * itself when it finds no translation, so a mistyped or missing key shows up as raw capitals on
 * screen and not as an error. Being inline variables, the strings exist once in the program
 * however many sources include them. A key split over several literals is still one text, joined
 * without any separator.
 */
#pragma once

#include <string>

// Keys of the program's translation context "Translations". The translation files are
// keyed by these exact texts, odd spellings included ("THEREIS_", "POUP_UP"), so they
// must not be corrected here.
namespace TranslationKeys {

// Context name.
inline const std::string TRANSLATIONS_CONTEXT = "Translations";

// Start-up and application.
inline const std::string ERROR = "ERROR";
// Has the same text as STATE_WARNING below, so a lookup through either name finds the same entry.
inline const std::string WARNING = "WARNING";
inline const std::string NOT_ENOUGH_PRIVILEGES_TEXT = "NOT_ENOUGH_PRIVILEGES_TEXT";
inline const std::string NOT_FIRST_APPLICATION_INSTANCE = "NOT_FIRST_APPLICATION_INSTANCE";
inline const std::string MODULES_WITH_ERRORS = "MODULES_WITH_ERRORS";
inline const std::string PLEASE_REINSTALL_MESSAGE = "PLEASE_REINSTALL_MESSAGE";
inline const std::string NOT_AVAILABLE = "NOT_AVAILABLE";
inline const std::string CLOSE_CONFIRMATION_MESSAGE = "CLOSE_CONFIRMATION_MESSAGE";
inline const std::string ABOUT = "ABOUT";

// Dialog buttons.
inline const std::string OK = "OK";
inline const std::string CANCEL = "CANCEL";
inline const std::string YES = "YES";
// YES and NO are macros in Objective-C headers, and a namespace does not shield a name from a
// macro, so such headers cannot come before this one.
inline const std::string NO = "NO";

// Navigation buttons.
inline const std::string BACK = "BACK";
// A tooltip is an entry of its own, named after its button key with "_TOOLTIP" added. Nothing in
// the code ties the pair together, so a change to one key has to be carried over to the other by
// hand.
inline const std::string BACK_TOOLTIP = "BACK_TOOLTIP";
inline const std::string NEXT = "NEXT";
inline const std::string NEXT_TOOLTIP = "NEXT_TOOLTIP";
inline const std::string RUN_TESTS = "RUN_TESTS";
// A different entry from RUN_ALL_TESTS further down: rewording one in the translation files leaves
// the other as it was.
inline const std::string RUN_ALL = "RUN_ALL";
inline const std::string RUN_ALL_TOOLTIP = "RUN_ALL_TOOLTIP";
inline const std::string RUN_TESTS_TOOLTIP = "RUN_TESTS_TOOLTIP";

// Counts and results.
inline const std::string OF = "OF";
// The text is not the constant's name here: the parentheses belong to the key, and a search of the
// translation files for "RESULTS" does not find this entry.
inline const std::string RESULTS = "RESULT(S)";
inline const std::string RESULT_CODE = "RESULT_CODE";
inline const std::string DEVICES_LOADING_FAILED = "DEVICES_LOADING_FAILED";
inline const std::string SELECT_ALL = "SELECT_ALL";

// Row states. "WARNING" and "WAITING" also appear as twins with the same value.
inline const std::string WAITING = "WAITING";
inline const std::string IN_PROGRESS = "IN_PROGRESS";
inline const std::string FINISHED = "FINISHED";
// The state keys and the pictures in StatusIcons do not pair up by name. There are icons called
// BROKEN and UNSUPPORTED but no keys of those names, and the OK icon has no state key spelled like
// it in this group, so neither can be derived from the other.
inline const std::string SUCCESS = "SUCCESS";
inline const std::string FAILED = "FAILED";
inline const std::string NOT_APPLICABLE = "NOT_APPLICABLE";
inline const std::string INVALID = "INVALID";
inline const std::string ABORTED = "ABORTED";
// With the same text as WARNING, a row state cannot be worded differently from the general warning
// by key alone; that would take a new key here and in every translation file. Code that compares
// the texts cannot tell the twins apart either.
inline const std::string STATE_WARNING = "WARNING";
inline const std::string STATE_WAITING = "WAITING";
inline const std::string RUNNING = "RUNNING";

// Execution screen.
inline const std::string STOP_TESTS = "STOP_TESTS";
inline const std::string STOP_TESTS_TOOLTIP = "STOP_TESTS_TOOLTIP";
inline const std::string VIEW_LOG = "VIEW_LOG";
inline const std::string VIEW_LOG_TOOLTIP = "VIEW_LOG_TOOLTIP";
inline const std::string TESTS_RESULT = "TESTS_RESULT";

// Log saving and reading.
inline const std::string LOG_SAVED_OK = "LOG_SAVED_OK";
inline const std::string LOG_SAVE_FAILED = "LOG_SAVE_FAILED";
inline const std::string LOG_SAVE_FOLDER_CHANGED = "LOG_SAVE_FOLDER_CHANGED";
inline const std::string LOG_SAVED_HEADER = "LOG_SAVED_HEADER";
inline const std::string HTML_FILES = "HTML_FILES";
inline const std::string PDF_FILES = "PDF_FILES";
// The window that shows a PDF being written: its title, then its text while the pages are
// laid out, then while they are written (%1 of %2 pages).
inline const std::string SAVING_PDF = "SAVING_PDF";
inline const std::string PDF_LAYING_OUT = "PDF_LAYING_OUT";
// The markers %1 and %2 stand in the translated text, not in the key. Without a translation the
// key itself comes back, QString::arg finds nothing to replace, and the page numbers do not
// appear.
inline const std::string PDF_PAGES_WRITTEN = "PDF_PAGES_WRITTEN";
// The same window for an HTML export: its title; its text while an entry's page is built (a
// PDF's too), and with how far it has got (%1 percent), while one page is written, and with how
// far the work on it has got (%1 percent), while the pages of all entries are (%1 of %2), and
// while one of them takes its time (entry %1 of %2, %3 percent of its page built).
inline const std::string SAVING_HTML = "SAVING_HTML";
inline const std::string EXPORT_BUILDING_PAGE = "EXPORT_BUILDING_PAGE";
inline const std::string EXPORT_BUILDING_PAGE_SHARE = "EXPORT_BUILDING_PAGE_SHARE";
inline const std::string EXPORT_WRITING_PAGE_SHARE = "EXPORT_WRITING_PAGE_SHARE";
inline const std::string EXPORT_ENTRIES_WRITTEN = "EXPORT_ENTRIES_WRITTEN";
// Chained QString::arg calls fill the lowest-numbered marker first, so the values go in as entry,
// total, percent: 2, 5 and 40 for entry 2 of 5 at 40 percent. A translation may place the markers
// in another order without any change to the code.
inline const std::string EXPORT_ENTRY_BUILDING = "EXPORT_ENTRY_BUILDING";
// The line of any such window: its text (%1) and the time the window has been up (%2, 1:23).
inline const std::string PROGRESS_UP_TIME = "PROGRESS_UP_TIME";
inline const std::string SAVE_FILE = "SAVE_FILE";
inline const std::string NO_LOGS_FOUND_ON_INTERVAL = "NO_LOGS_FOUND_ON_INTERVAL";
inline const std::string LOG_FILE_NOT_FOUND = "LOG_FILE_NOT_FOUND";
inline const std::string LOG_FILE_CHANGED = "LOG_FILE_CHANGED";
// Begins with the whole of LOG_FILE_CHANGED, but a lookup matches the complete text, so the two
// remain separate entries.
inline const std::string LOG_FILE_CHANGED_VIEW_AGAIN = "LOG_FILE_CHANGED_VIEW_AGAIN";
inline const std::string EXPORT_ENTRY = "EXPORT_ENTRY";
inline const std::string EXPORT_ENTRY_TOOLTIP = "EXPORT_ENTRY_TOOLTIP";
inline const std::string EXPORT_ALL_ENTRIES = "EXPORT_ALL_ENTRIES";
inline const std::string EXPORT_ALL_ENTRIES_TOOLTIP = "EXPORT_ALL_ENTRIES_TOOLTIP";
inline const std::string BACK_TO_RESULTS = "BACK_TO_RESULTS";
inline const std::string BACK_TO_RESULTS_TOOLTIP = "BACK_TO_RESULTS_TOOLTIP";

// Bootable dialog and log file.
inline const std::string BOOTABLE_POUP_UP_TEXT = "BOOTABLE_POUP_UP_TEXT";
// Spelled "POP_UP" while the key above has "POUP_UP"; each is found only under its own spelling.
inline const std::string BOOTABLE_POP_UP_TITLE = "BOOTABLE_POP_UP_TITLE";
// Not ConfigKeys::LOG_FILE_NAME, which the config reader compares with the keys of section GLOBAL.
// This one is only a text to translate, so the two can change independently.
inline const std::string LOG_FILE_NAME = "LOG_FILE_NAME";

// System information.
inline const std::string SYSTEM_INFORMATION_HEADER = "SYSTEM_INFORMATION_HEADER";
inline const std::string SYSTEM_INFORMATION_DESCRIPTION = "SYSTEM_INFORMATION_DESCRIPTION";
inline const std::string SYSTEM_BUTTON = "SYSTEM_BUTTON";
inline const std::string EXPORT_BUTTON = "EXPORT_BUTTON";
inline const std::string EXPORT_BUTTON_TOOLTIP = "EXPORT_BUTTON_TOOLTIP";
inline const std::string GENERAL_BUTTON = "GENERAL_BUTTON";
inline const std::string EXPORT_NOTICE_CAPTION = "EXPORT_NOTICE_CAPTION";
inline const std::string EXPORT_SUCCESS_INFO = "EXPORT_SUCCESS_INFO";
inline const std::string EXPORT_FAILED_INFO = "EXPORT_FAILED_INFO";

// BIOS labels.
inline const std::string MODEL = "MODEL";
inline const std::string SYSTEM_SERIAL_NUMBER = "SYSTEM_SERIAL_NUMBER";
inline const std::string SYSTEM_VENDOR = "SYSTEM_VENDOR";
inline const std::string SYSTEM_MANUFACTURER = "SYSTEM_MANUFACTURER";
inline const std::string BIOS_VERSION = "BIOS_VERSION";
inline const std::string PROCESSOR_LABEL = "PROCESSOR_LABEL";
inline const std::string PROCESSOR_MANUFACTURER = "PROCESSOR_MANUFACTURER";

// Steps and choices.
inline const std::string DEVICE_STEP = "DEVICE_STEP";
inline const std::string DEVICES_SELECTED = "DEVICES_SELECTED";
inline const std::string TESTS_STEP = "TESTS_STEP";
inline const std::string TESTS_SELECTED = "TESTS_SELECTED";
inline const std::string TESTS_QUICK = "TESTS_QUICK";
inline const std::string TESTS_QUICK_DESCRIPTION = "TESTS_QUICK_DESCRIPTION";
inline const std::string TESTS_EXTENDED = "TESTS_EXTENDED";
inline const std::string TESTS_EXTENDED_DESCRIPTION = "TESTS_EXTENDED_DESCRIPTION";
inline const std::string TESTS_UNATTENDED = "TESTS_UNATTENDED";
inline const std::string TESTS_UNATTENDED_DESCRIPTION = "TESTS_UNATTENDED_DESCRIPTION";
inline const std::string OPERATION_SELECTION = "OPERATION_SELECTION";
inline const std::string MAIN_MODULE_OPERATION = "MAIN_MODULE_OPERATION";
// "DESCRIPTION" stands in front here, unlike in TESTS_QUICK_DESCRIPTION and its neighbours, so a
// description key cannot be built by adding a suffix to the key it describes.
inline const std::string DESCRIPTION_MAIN_MODULE_OPERATION = "DESCRIPTION_MAIN_MODULE_OPERATION";
inline const std::string EXECUTION_STEP = "EXECUTION_STEP";
inline const std::string DIAGNOSTIC_EXECUTION = "DIAGNOSTIC_EXECUTION";
inline const std::string DO_NOT_USE_YOUR_COMPUTER_DURING_THE_DIAGNOSTIC_EXECUTION =
    "DO_NOT_USE_YOUR_COMPUTER_DURING_THE_DIAGNOSTIC_EXECUTION";
inline const std::string DIAGNOSTIC_SELECTION_STEP = "DIAGNOSTIC_SELECTION_STEP";
inline const std::string RECOMMENDED_TESTS = "RECOMMENDED_TESTS";
inline const std::string CUSTOM_TESTS = "CUSTOM_TESTS";
inline const std::string RUN_ALL_TESTS = "RUN_ALL_TESTS";
inline const std::string NO_AVAILABLE_TESTS_FOR_RUN_ALL = "NO_AVAILABLE_TESTS_FOR_RUN_ALL";

// Configuration errors (the mapping from error codes is the application object's).
inline const std::string CONFIGURATION_SYNTAX_ERROR_ON_LINE =
    "THEREIS_ERROR_IN_CONFIGURATION_FILE._PLEASE_CORRECT_CONFIGURATION_FILE_SYNTAX_AND_TRY_AGAIN._"
    "ERROR_ON_LINE";
// From here the names run parallel to ConfigErrorCode in ReadConfigFile.h. The examples below show
// input that makes the reader return the code of the like name. For this one, "[[" or "[ab[" gives
// 1001.
inline const std::string REPEATED_SECTION_BEGIN_CHARACTER_ERROR_MESSAGE =
    "REPEATED_SECTION_BEGIN_CHARACTER_ERROR_MESSAGE";
// "[a]]" gives 1002.
inline const std::string REPEATED_SECTION_END_CHARACTER_ERROR_MESSAGE =
    "REPEATED_SECTION_END_CHARACTER_ERROR_MESSAGE";
// "a==b" gives 1003, and so does "a=b=c", because a single word between two equal signs counts as
// a repeat. "a=b-c=d" passes, since "-" ends the word before the second sign.
inline const std::string REPEATED_EQUAL_CHARACTER_ERROR_MESSAGE =
    "REPEATED_EQUAL_CHARACTER_ERROR_MESSAGE";
// "[a=b]" gives 1006, and so does "key=[x]": a value cannot begin with a bracket.
inline const std::string TWO_TOKENS_ON_SAME_LINE_ERROR_MESSAGE =
    "TWO_TOKENS_ON_SAME_LINE_ERROR_MESSAGE";
// "[GLOBAL" gives 1007; the rule applies only when the line holds no "]" at all.
inline const std::string MISSING_SECTION_END_CHARACTER_ERROR_MESSAGE =
    "MISSING_SECTION_END_CHARACTER_ERROR_MESSAGE";
// "GLOBAL]" gives 1008, the mirror case, with no "[" on the line.
inline const std::string MISSING_SECTION_BEGIN_CHARACTER_ERROR_MESSAGE =
    "MISSING_SECTION_BEGIN_CHARACTER_ERROR_MESSAGE";
// "]GLOBAL[" gives 1009. Both brackets are present, so the two rules for a missing one do not
// apply.
inline const std::string EXCHANGED_SECTION_TOKENS_ERROR_MESSAGE =
    "EXCHANGED_SECTION_TOKENS_ERROR_MESSAGE";
// A line with none of "[", "]" and "=", such as "plain words", gives 1010. This is tested before
// every other rule.
inline const std::string BOTH_SECTION_CHARACTER_MISSING_OR_EQUAL_MISSING_ERROR_MESSAGE =
    "BOTH_SECTION_CHARACTER_MISSING_OR_EQUAL_MISSING_ERROR_MESSAGE";
// "[ ]" gives 1011, as blanks alone do not make a name.
inline const std::string EMPTY_SECTION_NAME_ERROR_MESSAGE = "EMPTY_SECTION_NAME_ERROR_MESSAGE";
// "= 5" gives 1012.
inline const std::string EMPTY_KEY_NAME_ERROR_MESSAGE = "EMPTY_KEY_NAME_ERROR_MESSAGE";
// "RUN_TIMES=" gives 1014. So does "RUN_TIMES=;5", because everything from the semicolon on is cut
// off before the line is checked.
inline const std::string EMPTY_VALUE_NAME_ERROR_MESSAGE = "EMPTY_VALUE_NAME_ERROR_MESSAGE";
// Values are checked only after the whole file has passed the syntax rules. "-1" for RUN_TIMES or
// for a flag gives 1115, as the sign is not a digit.
inline const std::string SEMANTIC_ERROR_VALUE_NOT_NUMBER_ERROR_MESSAGE =
    "SEMANTIC_ERROR_VALUE_NOT_NUMBER_ERROR_MESSAGE";
// Digits alone are not enough: "2" or "01" for a flag gives 1116, and so does 4294967296 for
// RUN_TIMES, one more than a 32-bit unsigned number holds.
inline const std::string SEMANTIC_ERROR_VALUE_IS_OUT_OF_RANGE_ERROR_MESSAGE =
    "SEMANTIC_ERROR_VALUE_IS_OUT_OF_RANGE_ERROR_MESSAGE";
inline const std::string CODE = "CODE";
// Section names are compared in upper case, so "[global]" after "[GLOBAL]" gives code 1.
inline const std::string REPEATED_SECTION_NAME_ERROR_MESSAGE =
    "REPEATED_SECTION_NAME_ERROR_MESSAGE";
// Keys are compared in upper case too, but within one section: "a=1" and "A=2" under the same head
// give code 2, while under different heads both are kept.
inline const std::string REPEATED_KEY_NAME_ERROR_MESSAGE = "REPEATED_KEY_NAME_ERROR_MESSAGE";
// Code 1117 arises when either the log or its "_errors" companion cannot be opened for appending,
// so a usable main log is not sufficient.
inline const std::string INVALID_LOG_FILE_NAME_INFORMED_MESSAGE =
    "INVALID_LOG_FILE_NAME_INFORMED_MESSAGE";
inline const std::string INVALID_PARAMETER_ARGUMENT = "INVALID_PARAMETER_ARGUMENT";

// Run count.
inline const std::string INFINITE = "INFINITE";

// Custom templates.
inline const std::string SELECT_FOLDER = "SELECT_FOLDER";
inline const std::string SELECT_FILE = "SELECT_FILE";
inline const std::string OVERWRITE_DIALOG_TITLE = "OVERWRITE_DIALOG_TITLE";
inline const std::string OVERWRITE_DIALOG_MESSAGE_1 = "OVERWRITE_DIALOG_MESSAGE_1";
// Looked up separately from the first part, so a translation has to supply both.
inline const std::string OVERWRITE_DIALOG_MESSAGE_2 = "OVERWRITE_DIALOG_MESSAGE_2";
inline const std::string CREATE_TEMPLATE = "CREATE_TEMPLATE";
inline const std::string EXECUTE_TEMPLATE = "EXECUTE_TEMPLATE";
inline const std::string GENERATE_TEMPLATE = "GENERATE_TEMPLATE";
inline const std::string BACK_TO_CUSTOM = "BACK_TO_CUSTOM";
inline const std::string CUSTOM_TEMPLATE_MODULE_NOT_LOADED = "CUSTOM_TEMPLATE_MODULE_NOT_LOADED";
inline const std::string CUSTOM_TEMPLATE_EXECUTE_TITLE = "CUSTOM_TEMPLATE_EXECUTE_TITLE";
inline const std::string CUSTOM_TEMPLATE_TITLE = "CUSTOM_TEMPLATE_TITLE";
inline const std::string CUSTOM_TEMPLATE_NEW_TITLE = "CUSTOM_TEMPLATE_NEW_TITLE";
inline const std::string CUSTOM_TEMPLATE_LOAD_MODULE_ERROR = "CUSTOM_TEMPLATE_LOAD_MODULE_ERROR";
inline const std::string CUSTOM_TEMPLATE_SUCCESS_MESSAGE = "CUSTOM_TEMPLATE_SUCCESS_MESSAGE";
inline const std::string CUSTOM_TEMPLATE_SUCCESS = "CUSTOM_TEMPLATE_SUCCESS";
inline const std::string CUSTOM_TEMPLATE_FILE_TYPE = "CUSTOM_TEMPLATE_FILE_TYPE";
inline const std::string CONFIGURATION_TEMPLATE_ERROR_INVALID_FILE_FORMAT =
    "CONFIGURATION_TEMPLATE_ERROR_INVALID_FILE_FORMAT";
inline const std::string CONFIGURATION_TEMPLATE_ERROR_INVALID_FILE_NAME =
    "CONFIGURATION_TEMPLATE_ERROR_INVALID_FILE_NAME";
inline const std::string CONFIGURATION_TEMPLATE_ERROR_LOADING_CUSTOM_TEMPLATE =
    "CONFIGURATION_TEMPLATE_ERROR_LOADING_CUSTOM_TEMPLATE";
inline const std::string CONFIGURATION_TEMPLATE_ERROR_NO_VALID_TESTS_TO_BE_EXECUTED =
    "CONFIGURATION_TEMPLATE_ERROR_NO_VALID_TESTS_TO_BE_EXECUTED";
inline const std::string CONFIGURATION_TEMPLATE_ERROR_GENERATE_CUSTOM_TEMPLATE =
    "CONFIGURATION_TEMPLATE_ERROR_GENERATE_CUSTOM_TEMPLATE";

}  // namespace TranslationKeys
